/*
 * Translates the rule identifier reported with a flow into a sentence, a symbol and a mascot.
 * `explain` passes the identifier through four lookups, from the fixed identifiers of modes,
 * engine and shields to the user's stored rules, and the first that knows it answers. Each lookup
 * returns nothing for an identifier it does not own, which hands it on to the next. `badge` then
 * shortens an explanation to what a blocked flow displays.
 */
#include "rules/BlockReasons.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "rules/BuiltInRuleIDs.h"
#include "security/SecurityPolicy.h"
#include "shields/Shield.h"

namespace sentora::BlockReasons {
namespace {

using tolva::localized;

// Home and agent have no picture of their own here and share the general one, as does a level
// without a case.
std::string securityModeMascot(tolva::SecurityLevel level) {
    switch (level) {
        case tolva::SecurityLevel::coffeeShop: return "MascotCoffeeArmor";
        case tolva::SecurityLevel::paranoid: return "MascotParanoid";
        case tolva::SecurityLevel::underAttack: return "MascotUnderAttack";
        case tolva::SecurityLevel::home:
        case tolva::SecurityLevel::agent: break;
    }
    return "MascotProtection";
}

// The sentence comes from the policy's reason, not from `level`, which only picks the mascot. An
// old flow can therefore keep its reason while its picture changes with the mode.
std::optional<Explanation> securityMode(const tolva::UUID& id, tolva::SecurityLevel level) {
    using Reason = tolva::SecurityPolicy::Reason;
    const auto reason = tolva::SecurityPolicy::reasonForRuleID(id);
    if (!reason) return std::nullopt;
    const auto text = tolva::SecurityPolicy::text(*reason);
    // These two reasons have a fixed mascot whatever mode is in force; the rest take the mode's.
    switch (*reason) {
        case Reason::externalDrive: return Explanation{text, "externaldrive", "MascotUSB"};
        case Reason::agentNewDestination: return Explanation{text, "shield.lefthalf.filled", "MascotAgent"};
        default: return Explanation{text, "shield.lefthalf.filled", securityModeMascot(level)};
    }
}

// These identifiers are constants of the engine, so no stored rule has to exist for them to be
// explained.
std::optional<Explanation> enginePseudoRule(const tolva::UUID& id) {
    namespace ids = tolva::BuiltInRuleIDs;
    if (id == ids::ipBlocklist)
        return Explanation{localized("IP blocklist"), "list.bullet.rectangle", "MascotProtection"};
    if (id == ids::killSwitch) return Explanation{localized("Kill switch"), "power", "MascotKillSwitch"};
    if (id == ids::threat) {
        return Explanation{localized("Known threat (threat intelligence feed)"), "exclamationmark.shield",
                           "MascotThreats"};
    }
    if (id == ids::inspection) {
        return Explanation{localized("Protocol inspection (see details)"), "magnifyingglass", "MascotParanoid"};
    }
    return std::nullopt;
}

// Two kinds of identifier belong to the parental controls: one for each shield, from which the
// shield is recovered, and a single one for the browser restriction, which is no shield and needs
// its own test.
std::optional<Explanation> shield(const tolva::UUID& id) {
    constexpr std::string_view symbol = "figure.and.child.holdinghands";
    if (const auto shield = tolva::Shields::fromRuleID(id)) {
        // Why a connection was blocked: the shield's name, e.g. "NSFW Shield".
        return Explanation{tolva::localizedFormat("Parental Controls: %@", {tolva::Shields::displayName(*shield)}),
                           std::string(symbol), "MascotParental"};
    }
    if (id == tolva::Shields::safariOnlyRuleID) {
        return Explanation{localized("Parental Controls: only the chosen browser"), std::string(symbol),
                           "MascotParental"};
    }
    return std::nullopt;
}

std::optional<Explanation> storedRule(const tolva::UUID& id, std::span<const tolva::Rule> rules) {
    // A linear search by identifier; a rule that was deleted ends at the next line with no
    // explanation.
    const auto found = std::ranges::find(rules, id, &tolva::Rule::id);
    if (found == rules.end()) return std::nullopt;
    const auto app = found->app ? found->app->displayName() : localized("Any app");
    // Why a connection was decided: the matching rule.
    const auto reason =
        tolva::localizedFormat(found->action == tolva::Action::allow ? "Allow rule: %@ → %@" : "Deny rule: %@ → %@",
                               {app, found->remote.displayText()});
    // The group is compared with the literal stored name, so renaming that group elsewhere would
    // silently give its rules the ordinary mascot.
    return Explanation{reason, "list.bullet", found->group == "Autopilot" ? "MascotPilot" : "MascotRules"};
}

}  // namespace

// Stored rules come last, so a built-in identifier keeps its built-in explanation even if a stored
// rule carried the same one.
std::optional<Explanation> explain(const tolva::UUID& id, std::span<const tolva::Rule> rules,
                                   tolva::SecurityLevel level) {
    if (auto found = securityMode(id, level)) return found;
    if (auto found = enginePseudoRule(id)) return found;
    if (auto found = shield(id)) return found;
    return storedRule(id, rules);
}

// The text says "Blocked" whatever the explanation came from, so call it only for a flow that was
// blocked. The kill switch gives "Blocked by Kill switch", "Kill switch" and "power".
BlockReasonBadge badge(const Explanation& explanation) {
    // Activity: which rule, shield or mode blocked a connection, e.g. "Blocked by Parental
    // Controls: only the chosen browser".
    return {tolva::localizedFormat("Blocked by %@", {explanation.reason}), explanation.reason, explanation.symbol};
}

}  // namespace sentora::BlockReasons
