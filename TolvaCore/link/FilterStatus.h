#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/RawValue.h"
#include "json/JSON.h"

namespace tolva {

// A way in which the filter, as it runs here, may not name the program behind a flow.
enum class AttributionGap {
    // The kernel's connect records are unavailable: a flow's program is the one its process runs
    // when the filter looks, which may have replaced the one that made the flow.
    noConnectRecords,
    // The connect records name the process but not its program (the filter may not read tasks):
    // the same.
    noProgramRecords,
    // The kernel reports no process events here (outside the first network namespace, or
    // without attribution records): a program that sends and exits at once, unseen before, goes
    // unnamed, and its flow counts as an unidentified program's.
    noProcessEvents,
};

template <>
inline constexpr auto enumCases<AttributionGap> = std::to_array<EnumCase<AttributionGap>>({
    {AttributionGap::noConnectRecords, "noConnectRecords"},
    {AttributionGap::noProgramRecords, "noProgramRecords"},
    {AttributionGap::noProcessEvents, "noProcessEvents"},
});

// What the kernel did with the verdicts the filter kept there, since the filter started.
struct VerdictCacheStatus {
    std::uint64_t hits = 0;         // flows it answered at their connect or send
    std::uint64_t misses = 0;       // outbound flows that went to the filter's queue instead
    std::uint64_t entries = 0;      // verdicts kept there now, at most
    std::uint64_t memoryBytes = 0;  // what the kernel counts them and their reports as taking

    friend bool operator==(const VerdictCacheStatus&, const VerdictCacheStatus&) = default;
};

TOLVA_JSON_DECLARE_CODING(VerdictCacheStatus);

// What the filter tells the application of how well it sees the machine's flows.
struct FilterStatus {
    // Empty when every flow's program is named for sure, or its flow is judged as an
    // unidentified program (never asked about, under every rule that denies).
    std::vector<AttributionGap> attributionGaps;
    // None when the kernel answers no flow by itself (every flow goes to the queue).
    std::optional<VerdictCacheStatus> verdictCache;

    friend bool operator==(const FilterStatus&, const FilterStatus&) = default;
};

TOLVA_JSON_DECLARE_CODING(FilterStatus);

}  // namespace tolva
