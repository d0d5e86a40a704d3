#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "flow/InspectionNote.h"
#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "identity/AppIdentity.h"
#include "json/JSON.h"
#include "net/NetworkTypes.h"

namespace tolva {

// One observation of one network flow, made by the filter and carried to the application. All
// events about one flow share its `id`; collections key events by it (no equality of its own).
struct FlowEvent {
    enum class Kind { opened, stats, closed, blocked, inspected };

    UUID id;
    Kind kind = Kind::opened;
    Date timestamp;
    AppIdentity app;
    std::int32_t pid = 0;
    std::optional<std::string> remoteHost;    // the name the flow itself carries
    std::optional<std::string> resolvedHost;  // the name earlier DNS answers gave the address
    std::string remoteIP;
    std::uint16_t remotePort = 0;
    NetProto proto = NetProto::tcp;
    Direction direction = Direction::outbound;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::optional<Action> verdict;      // absent while none is known
    std::optional<UUID> matchedRuleID;  // the rule or built-in pseudo-rule that decided
    std::optional<InspectionNote> inspection;

    // The flow's own name for its remote end, else the resolved one.
    const std::optional<std::string>& host() const { return remoteHost ? remoteHost : resolvedHost; }
};

template <>
inline constexpr auto enumCases<FlowEvent::Kind> = std::to_array<EnumCase<FlowEvent::Kind>>({
    {FlowEvent::Kind::opened, "opened"},
    {FlowEvent::Kind::stats, "stats"},
    {FlowEvent::Kind::closed, "closed"},
    {FlowEvent::Kind::blocked, "blocked"},
    {FlowEvent::Kind::inspected, "inspected"},
});

// Arrays of events are the payloads of the filter's event batches and snapshots.
TOLVA_JSON_DECLARE_CODING(FlowEvent);

}  // namespace tolva
