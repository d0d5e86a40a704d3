#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/SerialQueue.h"
#include "foundation/UUID.h"
#include "source/FlowSource.h"
#include "source/SimulatedFlowSource.h"

namespace tolva {

// A script of flows for the simulated source, so the filter can be watched deciding without
// touching the machine's traffic. The file is a JSON array of steps, each at a time in seconds
// from the start of the play and with one action:
//
//   {"at": 0, "open": {"id": "<UUID>", "pid": 4242, "pidVersion": 1, "uid": 1000, "gid": 1000,
//                      "host": "93.184.216.34", "port": 443, "protocol": "tcp",
//                      "direction": "outbound", "hostname": "example.com"}}
//   {"at": 1, "outbound": {"id": "<UUID>", "offset": 0, "hex": "1603010200..."}}   (or "inbound")
//   {"at": 2, "report": {"id": "<UUID>", "event": "statistics", "bytesIn": 900, "bytesOut": 120}}
//
// In "open", every key but "id" may be left out: no "pid" gives no audit token, no "host" no
// endpoint, "socket": false a flow of another kind; "protocol" is "tcp", "udp" or a number,
// "direction" "outbound", "inbound" or "unspecified". Report events are "statistics" and
// "closed". Steps run in the order of their times (file order for equal times).
class SimulatedScenario {
public:
    struct Open {
        FlowDescription flow;
    };
    struct Data {
        UUID id;
        bool inbound = false;
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Report {
        UUID id;
        FlowReport::Event event = FlowReport::Event::statistics;
        std::uint64_t bytesIn = 0;
        std::uint64_t bytesOut = 0;
    };
    struct Step {
        double at = 0;
        std::variant<Open, Data, Report> action;
    };

    static std::expected<SimulatedScenario, std::string> parse(std::string_view text);
    static std::expected<SimulatedScenario, std::string> load(const std::filesystem::path& file);

    const std::vector<Step>& steps() const { return steps_; }

    // Queues every step on `queue` at its time from now; each drives `source` and logs what
    // the filter answered. The source must outlive the queued steps.
    void play(SimulatedFlowSource& source, SerialQueue& queue) const;

private:
    std::vector<Step> steps_;
};

}  // namespace tolva
