/*
 * Turns an order to allow or block into a plan of firewall rules. The app name is matched against
 * known apps and the target is resolved to one or more remote matchers; the plan then holds one
 * new rule for each pair of app and matcher, plus the ids of existing rules that say the opposite.
 * The rules live only in the returned plan; nothing is stored or removed here. candidates prepares
 * the list of apps that plan later receives in its context. An order that can't be resolved, or
 * that would cover everything, comes back as NotUnderstood with a text.
 */
#include "commands/RulePlans.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "orders/CommandInterpreter.h"
#include "wording/RuleSentence.h"

namespace sentora::RulePlans {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string withoutBlanks(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c != ' ') result += c;
    }
    return result;
}

// Only spaces are trimmed, not tabs or line ends. A text of nothing but spaces has to leave early,
// since substr would throw for a start of npos.
std::string trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Plain ASCII only. The bytes of other letters fail, so a name such as "пример.рф" is not taken as
// a domain and goes on to the company lookup.
bool isDomainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::string joined(const std::vector<std::string>& parts) {
    std::string result;
    for (const auto& part : parts) result += (result.empty() ? "" : ", ") + part;
    return result;
}

}  // namespace

std::string note(std::string_view request) { return "Sentora assistant: \u201C" + std::string(request) + "\u201D"; }

std::vector<tolva::AppIdentity> candidates(std::span<const tolva::AppIdentity> seen,
                                           std::span<const tolva::Rule> rules) {
    std::vector<tolva::AppIdentity> result;
    std::unordered_set<std::string> keys;
    auto add = [&](const tolva::AppIdentity& app) {
        // insert reports whether the key is new, so the first identity with a key stays and later
        // ones are dropped. As `seen` is added first, it wins over the copy stored in a rule.
        if (keys.insert(app.appKey()).second) result.push_back(app);
    };
    for (const auto& app : seen) add(app);
    // Lets an order name an app that has a rule but is not among those seen. Rules without an app
    // apply to all apps and have nothing to add.
    for (const auto& rule : rules) {
        if (rule.app) add(*rule.app);
    }
    return result;
}

// Returns every candidate that passes one of four tests, in candidate order, not a single best
// match. "teams" is found inside "Microsoft Teams"; "microsoft teams" contains the shorter name
// "Teams"; "ms teams" is tried as "msteams" in the signing id; and "teams microsoft" matches
// because each word is found, in whatever order.
std::vector<tolva::AppIdentity> matchApps(std::string_view name, std::span<const tolva::AppIdentity> candidates) {
    const std::string query = tolva::unicode::lowercased(name);
    const std::string compact = withoutBlanks(query);
    const auto words = tolva::text::splitDroppingEmpty(query, " ");
    std::vector<tolva::AppIdentity> matched;
    for (const auto& app : candidates) {
        const std::string display = tolva::unicode::lowercased(app.displayName());
        const std::string signing = app.signingID ? tolva::unicode::lowercased(*app.signingID) : std::string();
        const bool everyWord = std::ranges::all_of(
            words, [&](const std::string& word) { return contains(display, word) || contains(signing, word); });
        if (contains(display, query) || contains(query, display) || contains(signing, compact) || everyWord) {
            matched.push_back(app);
        }
    }
    return matched;
}

std::optional<Destination> resolveTarget(std::string_view typed) {
    const std::string target = trimmedBlanks(typed);
    if (tolva::IPAddress::parse(target)) return Destination{{tolva::RemoteMatcher::ip(target)}, target};
    if (contains(target, "/") && tolva::CIDR::parse(target)) {
        return Destination{{tolva::RemoteMatcher::cidr(target)}, target};
    }
    // The dot separates a domain from a plain name: "Example.COM" becomes the domain
    // "example.com", while "Microsoft" goes on to the company lookup.
    if (contains(target, ".") && std::ranges::all_of(target, isDomainCharacter)) {
        const std::string domain = tolva::unicode::lowercased(target);
        return Destination{{tolva::RemoteMatcher::domain(domain)}, domain};
    }
    const auto company = tolva::CommandInterpreter::target(tolva::unicode::lowercased(target));
    if (!company) return std::nullopt;
    const auto suffixes = tolva::CommandInterpreter::brandSuffixes(*company);
    // A company without domains counts as unknown. An empty list of matchers would otherwise lead
    // to a plan with no rules in it.
    if (suffixes.empty()) return std::nullopt;
    Destination destination{{}, tolva::localizedFormat("%@ (%lld domains)", {*company, suffixes.size()})};
    for (const auto& suffix : suffixes) destination.matchers.push_back(tolva::RemoteMatcher::domain(suffix));
    return destination;
}

CommandCenter::Outcome plan(const Order& order, const Context& context) {
    using NotUnderstood = CommandCenter::NotUnderstood;
    std::vector<tolva::AppIdentity> matched;
    std::optional<std::string> target = order.target;
    if (order.app) {
        matched = matchApps(*order.app, context.candidates);
        // With a target present, the app name can only be an app, so an unknown one is refused
        // rather than widened to all apps.
        if (matched.empty() && target) {
            return NotUnderstood{tolva::localizedFormat("I couldn't find an app called “%@”.", {*order.app})};
        }
        // Alone, a name that matches no app is tried as the destination instead, for all apps.
        if (matched.empty()) target = order.app;
    } else if (target && !resolveTarget(*target)) {
        // The reverse case: a target that is no known destination may be an app. If so, the target
        // is cleared and the order covers all of that app's connections; if not, it stays and is
        // refused below.
        if (auto apps = matchApps(*target, context.candidates); !apps.empty()) {
            matched = std::move(apps);
            target.reset();
        }
    }

    Destination destination{{tolva::RemoteMatcher::any()}, tolva::localized("every destination")};
    if (target) {
        auto resolved = resolveTarget(*target);
        if (!resolved) {
            return NotUnderstood{tolva::localizedFormat(
                "I don't know “%@”. Try a company name (Anthropic, Microsoft, Google…) or a domain like example.com.",
                {*target})};
        }
        destination = std::move(*resolved);
    }

    std::vector<std::string> names;
    for (const auto& app : matched) {
        auto name = app.displayName();
        // Two identities can share a display name, which is then shown once in the summary. Both
        // still get their rules.
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
    }
    const std::string apps = matched.empty() ? tolva::localized("all apps") : joined(names);
    const bool allow = order.action == tolva::Action::allow;
    // Checked after the names have been sorted out, because only now is it certain that neither an
    // app nor a destination limits the order.
    if (matched.empty() && destination.matchers == std::vector{tolva::RemoteMatcher::any()}) {
        return NotUnderstood{tolva::localized(
            allow ? "That would allow everything. Use the kill switch or protection toggle for that."
                  : "That would block everything. Use the kill switch or protection toggle for that.")};
    }

    CommandCenter::Plan plan;
    plan.id = tolva::UUID::random();
    plan.request = order.request;
    plan.usedAI = order.usedAI;
    // A single empty entry stands for all apps, so the loops below need no special case. Two apps
    // and three domains give six rules; no app and three domains give three.
    const std::vector<std::optional<tolva::AppIdentity>> ruleApps =
        matched.empty() ? std::vector<std::optional<tolva::AppIdentity>>{std::nullopt}
                        : std::vector<std::optional<tolva::AppIdentity>>(matched.begin(), matched.end());
    for (const auto& app : ruleApps) {
        for (const auto& matcher : destination.matchers) {
            tolva::Rule rule;
            rule.id = tolva::UUID::random();
            rule.app = app;
            // Allowing opens both directions, while blocking stops only outbound connections.
            rule.direction = allow ? tolva::Direction::both : tolva::Direction::outbound;
            rule.remote = matcher;
            rule.proto = tolva::NetProto::any;
            rule.action = order.action;
            rule.lifetime = tolva::Lifetime::forever();
            rule.enabled = true;
            rule.createdAt = context.now;
            rule.note = note(order.request);
            rule.group = std::string(group);
            rule.schedule = order.schedule;
            plan.addRules.push_back(std::move(rule));
        }
    }

    std::unordered_set<std::string> matchedKeys;
    for (const auto& app : matched) matchedKeys.insert(app.appKey());
    for (const auto& rule : context.rules) {
        // The match is exact. A rule goes only if it has the other action, the same schedule and
        // one of the same matchers; blocking all of an app's connections therefore leaves an allow
        // rule for one domain in place. As for the app, an order for all apps takes in everyone's
        // rules, and an order for one app also takes in rules that name no app.
        const bool opposite = rule.action != order.action && rule.schedule == order.schedule &&
                              std::ranges::find(destination.matchers, rule.remote) != destination.matchers.end() &&
                              (matched.empty() || !rule.app || matchedKeys.contains(rule.app->appKey()));
        if (opposite) plan.removeRuleIDs.push_back(rule.id);
    }

    // Without a target the summary leaves out the destination; the first detail line names it in
    // either case, as "every destination".
    const std::string line =
        target ? tolva::localizedFormat(allow ? "Allow %@ → %@" : "Block %@ → %@", {apps, destination.label})
               : tolva::localizedFormat(allow ? "Allow %@ connections" : "Block %@ connections", {apps});
    plan.summary = line;
    if (order.schedule) plan.summary += " " + tolva::RuleSentence::describeSchedule(*order.schedule);
    plan.details.push_back(
        tolva::localizedFormat(allow ? "Allow %@ → %@" : "Block %@ → %@", {apps, destination.label}));
    plan.details.push_back(tolva::localizedFormat("%lld rules in the “Assistant” group", {plan.addRules.size()}));
    if (!plan.removeRuleIDs.empty()) {
        plan.details.push_back(tolva::localizedFormat("Removes %lld opposite rules", {plan.removeRuleIDs.size()}));
    }
    if (matched.size() > 1) {
        std::vector<std::string> all;
        // Names are repeated here on purpose of the count: two identities called "Teams" show as
        // "Teams, Teams", which tells the user that more than one is affected.
        for (const auto& app : matched) all.push_back(app.displayName());
        plan.details.push_back(tolva::localizedFormat("Matched app identities: %@", {joined(all)}));
    }
    return plan;
}

}  // namespace sentora::RulePlans
