#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "foundation/RawValue.h"
#include "json/JSON.h"
#include "net/NetworkTypes.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace tolva {

// The one thing a typed order means to the firewall when it is read without the language model.
// The command centre turns it into a plan that the user confirms.
class FirewallCommand {
public:
    // How connections are answered.
    enum class OperatingMode { alert, autopilot, silentAllow, silentDeny };

    // Allow or deny the connections of `app`, to `target`; at least one of them is present.
    struct Rule {
        Action action = Action::deny;
        std::optional<std::string> app;
        std::optional<std::string> target;
        friend bool operator==(const Rule&, const Rule&) = default;
    };
    struct Level {
        SecurityLevel level = SecurityLevel::home;
        friend bool operator==(const Level&, const Level&) = default;
    };
    struct Mode {
        OperatingMode mode = OperatingMode::alert;
        friend bool operator==(const Mode&, const Mode&) = default;
    };
    struct KillSwitch {
        bool on = false;
        friend bool operator==(const KillSwitch&, const KillSwitch&) = default;
    };
    struct Firewall {
        bool on = false;
        friend bool operator==(const Firewall&, const Firewall&) = default;
    };
    struct ShieldSwitch {
        Shield shield = Shield::nsfw;
        bool on = false;
        friend bool operator==(const ShieldSwitch&, const ShieldSwitch&) = default;
    };
    struct ChildSafety {
        bool on = false;
        friend bool operator==(const ChildSafety&, const ChildSafety&) = default;
    };
    struct SafariOnly {
        bool on = false;
        friend bool operator==(const SafariOnly&, const SafariOnly&) = default;
    };
    // Block (on) or unblock one web page, named by its page key.
    struct BlockPage {
        std::string page;
        bool on = false;
        friend bool operator==(const BlockPage&, const BlockPage&) = default;
    };

    using Case =
        std::variant<Rule, Level, Mode, KillSwitch, Firewall, ShieldSwitch, ChildSafety, SafariOnly, BlockPage>;
    // Case numbers in declared order (also the variant index).
    enum class Kind { rule, securityLevel, mode, killSwitch, firewall, shield, childSafety, safariOnly, blockPage };

    explicit FirewallCommand(Case value) : case_(std::move(value)) {}

    static FirewallCommand rule(Action action, std::optional<std::string> app, std::optional<std::string> target) {
        return FirewallCommand(Rule{action, std::move(app), std::move(target)});
    }
    static FirewallCommand securityLevel(SecurityLevel level) { return FirewallCommand(Level{level}); }
    static FirewallCommand mode(OperatingMode mode) { return FirewallCommand(Mode{mode}); }
    static FirewallCommand killSwitch(bool on) { return FirewallCommand(KillSwitch{on}); }
    static FirewallCommand firewall(bool on) { return FirewallCommand(Firewall{on}); }
    static FirewallCommand shield(Shield shield, bool on) { return FirewallCommand(ShieldSwitch{shield, on}); }
    static FirewallCommand childSafety(bool on) { return FirewallCommand(ChildSafety{on}); }
    static FirewallCommand safariOnly(bool on) { return FirewallCommand(SafariOnly{on}); }
    static FirewallCommand blockPage(std::string page, bool on) {
        return FirewallCommand(BlockPage{std::move(page), on});
    }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    // The payload of one case, or nothing when the command is of another case.
    template <class C>
    const C* as() const {
        return std::get_if<C>(&case_);
    }

    friend bool operator==(const FirewallCommand&, const FirewallCommand&) = default;

private:
    Case case_;
};

template <>
inline constexpr auto enumCases<FirewallCommand::OperatingMode> =
    std::to_array<EnumCase<FirewallCommand::OperatingMode>>({
        {FirewallCommand::OperatingMode::alert, "alert"},
        {FirewallCommand::OperatingMode::autopilot, "autopilot"},
        {FirewallCommand::OperatingMode::silentAllow, "silentAllow"},
        {FirewallCommand::OperatingMode::silentDeny, "silentDeny"},
    });

// The case names, as the JSON form writes them.
template <>
inline constexpr auto enumCases<FirewallCommand::Kind> = std::to_array<EnumCase<FirewallCommand::Kind>>({
    {FirewallCommand::Kind::rule, "rule"},
    {FirewallCommand::Kind::securityLevel, "securityLevel"},
    {FirewallCommand::Kind::mode, "mode"},
    {FirewallCommand::Kind::killSwitch, "killSwitch"},
    {FirewallCommand::Kind::firewall, "firewall"},
    {FirewallCommand::Kind::shield, "shield"},
    {FirewallCommand::Kind::childSafety, "childSafety"},
    {FirewallCommand::Kind::safariOnly, "safariOnly"},
    {FirewallCommand::Kind::blockPage, "blockPage"},
});

TOLVA_JSON_DECLARE_CODING(FirewallCommand);

}  // namespace tolva
