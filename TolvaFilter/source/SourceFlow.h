#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attribution/RecordedProgram.h"
#include "foundation/UUID.h"
#include "source/FlowVerdict.h"

namespace tolva {

// The far end of a flow as the source saw it: an address (or a name) and a port.
struct FlowEndpoint {
    std::string host;
    std::uint16_t port = 0;

    friend bool operator==(const FlowEndpoint&, const FlowEndpoint&) = default;
};

// Who started a flow, as far as the source can tell.
enum class FlowDirection { unspecified, inbound, outbound };

// What the source knows of one flow when it hands it to the filter.
struct FlowDescription {
    UUID identifier;  // the same in every callback about this flow
    bool isSocketFlow = true;
    // 32-byte tokens naming the process incarnation (see AuditToken): the program the flow is
    // made for, and the process that made it, when the source knows them.
    std::optional<std::vector<std::uint8_t>> appAuditToken;
    std::optional<std::vector<std::uint8_t>> processAuditToken;
    // The program that process ran when it made the flow, where the source recorded it: the flow
    // is that program's, whatever the process runs by the time the filter looks.
    std::optional<RecordedProgram> program;
    std::optional<FlowEndpoint> remoteEndpoint;  // none when the source could not read it
    int socketProtocol = 6;                      // the IP protocol number: 6 TCP, 17 UDP
    FlowDirection direction = FlowDirection::outbound;
    std::optional<std::string> remoteHostname;  // the name the program asked for, when known
};

// One flow handed to the filter. The filter keeps the handle of a flow it paused and resumes it
// later with the final verdict. Resuming takes effect once: a flow cannot be let go twice, so a
// second resume is a fault of the filter, which the source reports in its own way (the
// simulated source stops the program; a real one logs it and ignores the call).
class SourceFlow {
public:
    explicit SourceFlow(FlowDescription description) : description_(std::move(description)) {}
    virtual ~SourceFlow() = default;

    SourceFlow(const SourceFlow&) = delete;
    SourceFlow& operator=(const SourceFlow&) = delete;

    const FlowDescription& description() const { return description_; }
    const UUID& identifier() const { return description_.identifier; }

    // Lets a paused flow go on with `verdict`. Safe from any thread. After the source has let
    // the flow go by itself it does nothing.
    void resume(const NewFlowVerdict& verdict) {
        auto expected = Progress::paused;
        if (progress_.compare_exchange_strong(expected, Progress::resumed)) {
            applyResume(verdict);
        } else if (expected == Progress::resumed) {
            resumedAgain(verdict);
        }
    }

    // For the source: it lets the paused flow go by itself (it can hold it no longer), with the
    // action the filter's stance gives. False when the flow was resumed already.
    bool releaseBySource() {
        auto expected = Progress::paused;
        return progress_.compare_exchange_strong(expected, Progress::releasedBySource);
    }
    // Whether the source let the flow go by itself, so that resuming it changes nothing.
    bool releasedBySource() const { return progress_ == Progress::releasedBySource; }

protected:
    virtual void applyResume(const NewFlowVerdict& verdict) = 0;
    virtual void resumedAgain(const NewFlowVerdict& verdict) = 0;

private:
    enum class Progress { paused, resumed, releasedBySource };

    const FlowDescription description_;
    std::atomic<Progress> progress_ = Progress::paused;
};

}  // namespace tolva
