#pragma once

#include <array>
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

// What the filter tells the application of how well it sees the machine's flows.
struct FilterStatus {
    // Empty when every flow's program is named for sure, or its flow is judged as an
    // unidentified program (never asked about, under every rule that denies).
    std::vector<AttributionGap> attributionGaps;

    friend bool operator==(const FilterStatus&, const FilterStatus&) = default;
};

TOLVA_JSON_DECLARE_CODING(FilterStatus);

}  // namespace tolva
