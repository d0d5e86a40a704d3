#pragma once

#include <optional>
#include <variant>

#include "foundation/UUID.h"
#include "net/NetworkTypes.h"

namespace tolva {

// The rule engine's verdict on a flow: allow or deny, each naming the rule or pseudo-rule that
// decided (none when a default did), or ask the user.
class Decision {
public:
    struct Allow {
        std::optional<UUID> ruleID;
        friend bool operator==(const Allow&, const Allow&) = default;
    };
    struct Deny {
        std::optional<UUID> ruleID;
        friend bool operator==(const Deny&, const Deny&) = default;
    };
    struct Ask {
        friend bool operator==(const Ask&, const Ask&) = default;
    };
    using Case = std::variant<Allow, Deny, Ask>;
    enum class Kind { allow, deny, ask };

    static Decision allow(std::optional<UUID> ruleID = std::nullopt) { return Decision(Allow{ruleID}); }
    static Decision deny(std::optional<UUID> ruleID = std::nullopt) { return Decision(Deny{ruleID}); }
    static Decision ask() { return Decision(Ask{}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }

    // allow or deny; nothing for ask.
    std::optional<Action> action() const {
        switch (kind()) {
            case Kind::allow: return Action::allow;
            case Kind::deny: return Action::deny;
            case Kind::ask: return std::nullopt;
        }
        return std::nullopt;
    }
    // The deciding rule of an allow or deny; nothing for ask.
    std::optional<UUID> ruleID() const {
        if (const auto* allowed = std::get_if<Allow>(&case_)) return allowed->ruleID;
        if (const auto* denied = std::get_if<Deny>(&case_)) return denied->ruleID;
        return std::nullopt;
    }

    friend bool operator==(const Decision&, const Decision&) = default;

private:
    explicit Decision(Case value) : case_(value) {}

    Case case_;
};

}  // namespace tolva
