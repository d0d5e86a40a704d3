/*
 * Turns the rule editor's typed texts into a rule, or into a sentence saying why they make none.
 * loadFromRule() spreads a rule over the text fields; validateAndSave() reads them back through
 * destination() and portRange(), looks up the app and compares the result with the stored rules,
 * stopping at the first problem. It stores nothing itself: the caller saves the rule it returns. A
 * clash with a stored rule is refused once and let through on the next call, which confirmReplace
 * remembers. The functions in RuleEdit keep no state.
 */
#include "ruleseditor/RuleEditSheet.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "hosts/IDNA.h"
#include "hosts/PublicSuffix.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "rulelist/RuleDedupe.h"
#include "rules/RuleImport.h"

namespace sentora {

using tolva::localized;
using tolva::localizedFormat;
using Kind = RuleEditorForm::Kind;

namespace RuleEdit {
namespace {

std::string websiteMessage() { return localized("Enter a website name, like example.com."); }

// Letters and numbers of any script, dots and hyphens: what a host name is typed with.
bool isNameCharacter(std::string_view character) {
    // Neither is a letter or a number, so they are let through by name. A slash, colon or space
    // fails, which keeps whole web addresses and ports out.
    if (character == "." || character == "-") return true;
    // Just the first code point decides, so a letter followed by combining marks passes as one
    // character.
    const auto first = tolva::unicode::firstCodePoint(character);
    return first && (tolva::unicode::isLetter(*first) || tolva::unicode::isNumeric(*first));
}

std::expected<tolva::RemoteMatcher, std::string> website(Kind kind, const std::string& name) {
    const auto characters = tolva::unicode::characters(name);
    // Empty input needs its own check, because all_of is true for an empty range.
    if (name.empty() || !std::ranges::all_of(characters, isNameCharacter)) return std::unexpected(websiteMessage());
    // Filters see names in their ASCII form; one typed in another script is stored so.
    const auto ascii = tolva::IDNA::toASCII(name);
    if (!ascii) return std::unexpected(websiteMessage());
    // The test runs on the ASCII form, while the message repeats the name as it was typed.
    if (tolva::PublicSuffix::isPublicSuffix(*ascii)) {
        return std::unexpected(localizedFormat(
            "\u201C%@\u201D is shared by many websites, so a rule can\u2019t cover it. Enter one website under it, "
            "like example.%@.",
            {name, name}));
    }
    // A host rule is complete here; the address check below concerns domain rules alone.
    if (kind == Kind::host) return tolva::RemoteMatcher::host(*ascii);
    // A domain rule "2.3.4" would cover every name ending in ".2.3.4": an address has no subdomains.
    if (tolva::IPAddress::parse(*ascii)) {
        return std::unexpected(localized("An address has no subdomains. Choose \u201COne IP address\u201D for it."));
    }
    return tolva::RemoteMatcher::domain(*ascii);
}

// Orders two display names by the code points of their composed forms, which UTF-8's byte order
// keeps.
struct ComposedName {
    std::string key;
    std::size_t position;
};

}  // namespace

std::expected<tolva::RemoteMatcher, std::string> destination(Kind kind, std::string_view value) {
    const std::string trimmed(tolva::unicode::trimmingSpaces(value));
    switch (kind) {
        case Kind::any: return tolva::RemoteMatcher::any();
        case Kind::ip:
            // The rule gets the parsed address written out again, not the typed text. Ranges below
            // are treated the same way.
            if (const auto address = tolva::IPAddress::parse(trimmed))
                return tolva::RemoteMatcher::ip(address->description());
            return std::unexpected(localized("Enter a valid IPv4 or IPv6 address."));
        case Kind::cidr:
            if (const auto range = tolva::CIDR::parse(trimmed)) return tolva::RemoteMatcher::cidr(range->description());
            return std::unexpected(localized("Enter a range like 52.112.0.0/14."));
        case Kind::host:
        case Kind::domain: break;
    }
    return website(kind, trimmed);
}

std::optional<std::uint16_t> port(std::string_view text) {
    bool negative = false;
    // At most one sign is taken off: "+80" gives 80, while "--1" fails because its second sign is
    // no digit.
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The test for empty text also catches a sign standing alone, which all_of would let pass.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint32_t value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checked after each digit, so value never exceeds 65535 * 10 + 9 = 655359 and text of any
        // length cannot overflow it. Leading zeros do no harm: "00080" gives 80.
        if (value > 65'535) return std::nullopt;
    }
    // "-0" is read as port 0; "-1" is refused.
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::expected<std::optional<tolva::PortRange>, NoPortRange> portRange(std::string_view low, std::string_view high) {
    // This is success without a range, not an error: the rule then has no port. The last text is
    // not looked at.
    if (low.empty()) return std::nullopt;
    const auto lower = port(low);
    if (!lower) return std::unexpected(NoPortRange{});
    if (high.empty()) return tolva::PortRange{*lower, *lower};
    const auto upper = port(high);
    // "80" and "90" give 80 to 90, and equal ports are allowed; "90" and "80" are refused.
    if (!upper || *upper < *lower) return std::unexpected(NoPortRange{});
    return tolva::PortRange{*lower, *upper};
}

std::vector<tolva::AppIdentity> offeredApps(std::span<const tolva::AppIdentity> seen,
                                            std::span<const tolva::Rule> stored) {
    std::vector<tolva::AppIdentity> apps = RuleImport::knownApps(seen, stored);
    std::vector<ComposedName> names;
    names.reserve(apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // The composed form is worked out once for each app, not in each comparison. The position
        // leads back into apps, which must keep its order until the last loop has run.
        names.push_back({tolva::unicode::canonicallyComposed(apps[i].displayName()), i});
    }
    std::ranges::stable_sort(names, std::less<>(), &ComposedName::key);
    std::vector<tolva::AppIdentity> ordered;
    ordered.reserve(apps.size());
    // Each position occurs exactly once, so no identity is moved from twice.
    for (const ComposedName& name : names) ordered.push_back(std::move(apps[name.position]));
    return ordered;
}

std::string lifetimeWords(const tolva::Lifetime& lifetime) {
    // Rule lifetime inside a sentence (lowercase in English).
    switch (lifetime.kind()) {
        case tolva::Lifetime::Kind::once: return localized("once");
        case tolva::Lifetime::Kind::untilRestart: return localized("until restart");
        case tolva::Lifetime::Kind::forever: return localized("forever");
        // Leaves the switch for the sentence below, the one form that needs the process ID.
        case tolva::Lifetime::Kind::untilAppQuits: break;
    }
    // Rule lifetime inside a sentence (lowercase in English); pid is the process ID.
    return localizedFormat("until quit (pid %lld)", {lifetime.pid().value_or(0)});
}

std::string replaceMessage(const tolva::Rule& stored, bool isNew) {
    // Rule action.
    const std::string action = localized(stored.action == tolva::Action::deny ? "Block" : "Allow");
    const std::string_view key =
        isNew ? "A rule for the same app and destination already exists (%@, %@). Click Add again to update it "
                "instead of adding a copy."
              : "A rule for the same app and destination already exists (%@, %@). Click Save again to update it "
                "instead of adding a copy.";
    // The arguments fill the two places in order, action then lifetime: "(Block, forever)".
    return localizedFormat(key, {action, lifetimeWords(stored.lifetime)});
}

}  // namespace RuleEdit

RuleEditSheet::RuleEditSheet(tolva::Rule edited, bool isNewRule) : rule(std::move(edited)), isNew(isNewRule) {}

void RuleEditSheet::loadFromRule() {
    appKey = rule.app ? std::optional(rule.app->appKey()) : std::nullopt;
    kind = RuleEditorForm::kindOf(rule.remote);
    // Names read in the form they were typed in.
    if (kind != Kind::any) value = rule.remote.readableText();
    if (rule.port) {
        portLow = std::to_string(rule.port->lower);
        // A single port leaves the last field empty: 443 to 443 shows as "443" and "", which
        // portRange() turns back into 443 to 443.
        portHigh = rule.port->upper == rule.port->lower ? std::string() : std::to_string(rule.port->upper);
    }
}

std::optional<tolva::Rule> RuleEditSheet::validateAndSave(std::span<const tolva::Rule> stored,
                                                          std::span<const tolva::AppIdentity> apps) {
    const auto remote = RuleEdit::destination(kind, value);
    if (!remote) {
        error = remote.error();
        return std::nullopt;
    }
    // The rule is updated as each part passes, so a refusal over the ports leaves the new
    // destination already in it.
    rule.remote = *remote;
    const auto ports = RuleEdit::portRange(portLow, portHigh);
    if (!ports) {
        error = localized("Ports are 0\u201365535, low \u2264 high.");
        return std::nullopt;
    }
    rule.port = *ports;
    rule.app = RuleEditorForm::selectedApp(appKey, apps);

    // Compared only now, because the conflict depends on the rule as put together from all the
    // fields above.
    const auto conflict = tolva::RuleDedupe::conflict(rule, stored);
    if (!conflict) return rule;
    if (conflict->kind == tolva::RuleDedupe::Conflict::Kind::identical) {
        error = localized("This rule already exists, so there's nothing to add.");
        return std::nullopt;
    }
    // The second press: the user has already been asked about this stored rule, so the rule goes
    // through. If an edit in between makes it clash with another stored rule, the IDs differ and
    // the question is asked again for that one. An unset confirmReplace equals no ID.
    if (confirmReplace == conflict->existingID) return rule;
    const auto twin = std::ranges::find(stored, conflict->existingID, &tolva::Rule::id);
    // With no stored rule to describe there is nothing to ask about, so the rule passes.
    if (twin == stored.end()) return rule;
    confirmReplace = twin->id;
    error = RuleEdit::replaceMessage(*twin, isNew);
    return std::nullopt;
}

}  // namespace sentora
