#pragma once

// Small builders shared by the rule engine's tests.

#include <optional>
#include <string>

#include "engine/RuleEngine.h"
#include "hosts/Categorizer.h"
#include "shields/ShieldSet.h"

namespace tolva::engine_test {

inline AppIdentity signedApp(std::string signingID, std::string teamID = "TEAM123456") {
    return AppIdentity{std::move(signingID), std::move(teamID), "/Applications/App.app/Contents/MacOS/App", false,
                       false};
}
inline AppIdentity platformApp(std::string signingID) {
    return AppIdentity{std::move(signingID), std::nullopt, "/usr/bin/" + signingID, true, false};
}
inline AppIdentity unsignedApp(std::string path = "/opt/tool/bin/tool") {
    return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false};
}

inline const Calendar& utc() {
    static const Calendar calendar = *Calendar::inTimeZone("UTC");
    return calendar;
}

// An enabled outbound rule of any protocol and port, made at `createdAt` seconds.
inline Rule makeRule(RemoteMatcher remote, Action action, std::optional<AppIdentity> app = std::nullopt,
                     double createdAt = 1'000) {
    return Rule{
        .id = UUID::random(),
        .app = std::move(app),
        .direction = Direction::outbound,
        .remote = std::move(remote),
        .proto = NetProto::any,
        .action = action,
        .lifetime = Lifetime::forever(),
        .enabled = true,
        .createdAt = Date{createdAt},
    };
}

inline Rule quick(Rule rule) {
    rule.setQuick(true);
    return rule;
}

// An outbound TCP flow of `app`; a 2024-01-01 (Monday) noon UTC date.
inline FlowContext makeFlow(std::optional<std::string> host, std::string ip, std::uint16_t port = 443,
                            AppIdentity app = signedApp("com.example.App"), Direction direction = Direction::outbound,
                            NetProto proto = NetProto::tcp) {
    return FlowContext(std::move(app), 4242, std::move(host), std::move(ip), port, proto, direction, std::nullopt,
                       Date{1'704'110'400});
}

inline LifetimeContext everyProcessAlive() {
    return LifetimeContext{[](std::int32_t, Date) { return true; }};
}

// The process's categorizer outlives every test: shared without being owned.
inline std::shared_ptr<const Categorizer> sharedCategorizer() {
    return std::shared_ptr<const Categorizer>(std::shared_ptr<const Categorizer>(), &Categorizer::shared());
}

// No shields, the resource categorizer and UTC.
inline RuleEngine::Inputs inputs(std::vector<Rule> rules = {}) {
    RuleEngine::Inputs in(utc(), sharedCategorizer(), std::make_shared<const ShieldSet>());
    in.rules = std::move(rules);
    return in;
}

}  // namespace tolva::engine_test
