#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "identity/AppIdentity.h"
#include "json/JSON.h"
#include "net/NetworkTypes.h"
#include "rules/Lifetime.h"
#include "rules/RemoteMatcher.h"
#include "rules/RuleSchedule.h"

namespace tolva {

// Remote ports from `lower` to `upper`, both included.
struct PortRange {
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;

    constexpr bool contains(std::uint16_t port) const { return lower <= port && port <= upper; }
    friend bool operator==(const PortRange&, const PortRange&) = default;
};

// One standing decision about a class of flows. Its JSON form is the same on the wire, in the
// database and in prompt answers.
struct Rule {
    UUID id;
    std::optional<AppIdentity> app;  // absent: every app
    Direction direction = Direction::outbound;
    RemoteMatcher remote;           // every destination unless set
    std::optional<PortRange> port;  // absent: every port
    NetProto proto = NetProto::any;
    Action action = Action::deny;
    Lifetime lifetime = Lifetime::forever();
    bool enabled = true;
    Date createdAt;
    std::optional<std::string> note;
    std::optional<std::string> profile;  // absent: in force whatever profile is active
    std::optional<std::string> group;
    std::optional<RuleSchedule> schedule;  // absent: always
    std::optional<bool> quickFlag;         // stored only as true or absent

    // A quick rule is evaluated before all others.
    bool isQuick() const { return quickFlag == true; }
    void setQuick(bool quick) { quickFlag = quick ? std::optional<bool>(true) : std::nullopt; }

    friend bool operator==(const Rule&, const Rule&) = default;
};

TOLVA_JSON_DECLARE_CODING(PortRange);

TOLVA_JSON_DECLARE_CODING(Rule);

}  // namespace tolva

template <>
struct std::hash<tolva::PortRange> {
    std::size_t operator()(const tolva::PortRange& range) const noexcept {
        return (static_cast<std::size_t>(range.lower) << 16) | range.upper;
    }
};

template <>
struct std::hash<tolva::Rule> {
    std::size_t operator()(const tolva::Rule& rule) const noexcept;
};
