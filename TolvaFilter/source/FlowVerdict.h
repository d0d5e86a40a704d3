#pragma once

#include <cstdint>
#include <optional>

#include "foundation/UUID.h"

namespace tolva {

// The filter's answer for a new flow: let it pass, drop it, hold it until the filter resumes it,
// or let it pass while the filter reads its first bytes in one or both directions. An allowed
// flow can also ask for reports of its byte counts.
struct NewFlowVerdict {
    enum class Kind { allow, drop, pause, filterData };
    // How often the source reports an allowed flow's byte counts while it is open.
    enum class ReportFrequency { none, low, medium, high };

    Kind kind = Kind::allow;
    bool filterInbound = false;
    std::uint32_t peekInboundBytes = 0;
    bool filterOutbound = false;
    std::uint32_t peekOutboundBytes = 0;
    bool shouldReport = false;
    ReportFrequency statisticsReportFrequency = ReportFrequency::none;
    // Set when an allow or a drop holds for every flow of the same program to the same remote
    // address, port and protocol while the filter's decisions stay in `generation` (see
    // FlowSource::decisionsChanged): the source may answer those flows by itself.
    struct Reuse {
        std::uint32_t generation = 0;
        std::optional<UUID> rule;  // what decided it, for the flows' events

        friend bool operator==(const Reuse&, const Reuse&) = default;
    };
    std::optional<Reuse> reusable;

    static NewFlowVerdict allow() { return {}; }
    static NewFlowVerdict drop() { return {.kind = Kind::drop}; }
    static NewFlowVerdict pause() { return {.kind = Kind::pause}; }
    static NewFlowVerdict filterData(bool inbound, std::uint32_t peekInbound, bool outbound,
                                     std::uint32_t peekOutbound) {
        return {.kind = Kind::filterData,
                .filterInbound = inbound,
                .peekInboundBytes = peekInbound,
                .filterOutbound = outbound,
                .peekOutboundBytes = peekOutbound};
    }

    friend bool operator==(const NewFlowVerdict&, const NewFlowVerdict&) = default;
};

// The filter's answer for bytes of a flow it reads: let the rest pass unread, drop the flow, or
// pass these bytes and show it the next ones.
struct DataVerdict {
    enum class Kind { allow, drop, passAndPeek };

    Kind kind = Kind::allow;
    std::uint64_t passBytes = 0;
    std::uint64_t peekBytes = 0;

    static DataVerdict allow() { return {}; }
    static DataVerdict drop() { return {.kind = Kind::drop}; }
    static DataVerdict passAndPeek(std::uint64_t pass, std::uint64_t peek) {
        return {.kind = Kind::passAndPeek, .passBytes = pass, .peekBytes = peek};
    }

    friend bool operator==(const DataVerdict&, const DataVerdict&) = default;
};

}  // namespace tolva
