#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "flow/FlowEvent.h"
#include "foundation/UUID.h"
#include "inspection/InspectionPolicy.h"
#include "inspection/InspectionSettings.h"

namespace tolva {

// Decides which flows the filter peeks at and what to do with each peeked outbound chunk. Keeps
// the event of every inspected flow as it was admitted. A plain value without a lock: the filter
// uses it only under its own lock.
class FlowInspectionTracker {
public:
    struct Plan {
        bool inboundDNS = false;  // watch inbound data (DNS answers feed the address-to-name cache)
        bool outbound = false;    // inspect outbound data

        friend bool operator==(const Plan&, const Plan&) = default;
    };

    // What the filter does with the flow after a peeked chunk.
    enum class PeekAction {
        allowRest,  // stop inspecting, let the rest pass
        peekMore,   // let these bytes pass and show the next chunk
        drop,       // drop the flow
        // the chunk starts a message that does not fit in it yet: keep the bytes back and show
        // them again with the next `peekSize` that follow
        waitForMore,
    };

    struct Result {
        PeekAction action = PeekAction::allowRest;
        std::optional<FlowEvent> emit;  // the event to report, if any
    };

    // Outbound bytes the filter asks to see at a time.
    static constexpr std::size_t peekSize = 8192;
    // The stream offset from which a plain-HTTP flow is no longer inspected.
    static constexpr std::uint64_t inspectionLimit = 0x40000;

    static Plan plan(const FlowEvent& event, const InspectionSettings& settings);

    void track(const FlowEvent& event);  // replaces an earlier entry of the same id
    void finish(const UUID& id);
    bool isTracking(const UUID& id) const;

    // `offset`: where the chunk starts in the flow's outbound stream (0 for the first one).
    Result inspect(const UUID& id, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                   const InspectionSettings& settings, bool enforcing, const InspectionPolicy::ThreatTest& isThreat);

    // A later chunk of a plain-HTTP flow: scanned as it is for sensitive data, not parsed again.
    static InspectionPolicy::Verdict feed(std::span<const std::uint8_t> bytes, std::string_view remoteIP,
                                          bool plaintextDLP);

private:
    std::unordered_map<UUID, FlowEvent> flows_;
};

}  // namespace tolva
