#include "wording/RuleSentence.h"

#include <vector>

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "locale/LocaleNames.h"
#include "rules/Rule.h"

namespace tolva::RuleSentence {
namespace {

constexpr std::string_view emptyDestination = "…";

std::string appPhrase(const Rule& rule) { return rule.app ? rule.app->displayName() : localized("any app"); }

std::string lifetimeSuffix(const Lifetime& lifetime) {
    // Appended to a rule sentence.
    switch (lifetime.kind()) {
        case Lifetime::Kind::untilAppQuits: return localized(" until the app quits");
        case Lifetime::Kind::once: return localized(" this one time");
        case Lifetime::Kind::untilRestart: return localized(" until you restart your computer");
        case Lifetime::Kind::forever: break;
    }
    return {};
}

std::string timeRange(const RuleSchedule& schedule) {
    return RuleSchedule::clockText(schedule.start) + "–" + RuleSchedule::clockText(schedule.end);
}

// The names of the days, in the language of the sentence around them. Numbers outside the week
// name no day and are left out.
std::string weekdayNames(const std::set<std::int64_t>& weekdays) {
    const Locale language = Locale::localization();
    std::vector<std::string> names;
    for (const std::int64_t weekday : weekdays) {
        if (weekday < 1 || weekday > 7) continue;
        if (auto name = LocaleNames::weekday(static_cast<int>(weekday), language)) names.push_back(std::move(*name));
    }
    return text::joined(names, ", ");
}

}  // namespace

std::string remotePhrase(const RemoteMatcher& remote) {
    if (remote.kind() == RemoteMatcher::Kind::any) return localized("the internet");
    if (remote.text().empty()) return std::string(emptyDestination);
    switch (remote.kind()) {
        case RemoteMatcher::Kind::domain: return localizedFormat("%@ and its subdomains", {remote.readableText()});
        case RemoteMatcher::Kind::cidr:
            // The value is an address range like 10.0.0.0/8.
            return localizedFormat("the addresses %@", {remote.text()});
        case RemoteMatcher::Kind::any:
        case RemoteMatcher::Kind::host:
        case RemoteMatcher::Kind::ip: break;
    }
    return remote.readableText();
}

std::string sentence(const Rule& rule) {
    const std::string app = appPhrase(rule);
    const std::string destination = remotePhrase(rule.remote);
    const bool deny = rule.action == Action::deny;

    std::string text;
    if (rule.direction == Direction::inbound) {
        const std::string subject =
            rule.remote.kind() == RemoteMatcher::Kind::any ? localized("anyone on the internet") : destination;
        text = deny ? localizedFormat("Block %@ from connecting to %@", {subject, app})
                    : localizedFormat("Allow %@ to connect to %@", {subject, app});
    } else {
        text = deny ? localizedFormat("Block %@ from reaching %@", {app, destination})
                    : localizedFormat("Allow %@ to reach %@", {app, destination});
        // Appended to a rule sentence.
        if (rule.direction == Direction::both) text += localized(", in both directions");
    }
    if (rule.schedule) text += " " + describeSchedule(*rule.schedule);
    text += lifetimeSuffix(rule.lifetime);

    // A rule still being typed ends in its placeholder, not in a full stop.
    const bool unfinished = destination == emptyDestination && rule.direction == Direction::outbound &&
                            rule.lifetime.kind() == Lifetime::Kind::forever && rule.enabled;
    // End of a rule sentence.
    if (!unfinished) text += localized(".");
    // Appended after a rule sentence.
    if (!rule.enabled) text += localized(" This rule is turned off.");
    return text;
}

std::string shortSentence(const Rule& rule) {
    const std::string destination = remotePhrase(rule.remote);
    const bool deny = rule.action == Action::deny;
    if (rule.direction == Direction::inbound) {
        return deny ? localizedFormat("Blocked from receiving connections from %@", {destination})
                    : localizedFormat("Can receive connections from %@", {destination});
    }
    std::string text =
        deny ? localizedFormat("Blocked from %@", {destination}) : localizedFormat("Can reach %@", {destination});
    // Appended to a short rule sentence.
    if (rule.direction == Direction::both) text += localized(" (both directions)");
    return text;
}

std::string shortWithSchedule(const Rule& rule) {
    std::string text = shortSentence(rule);
    if (rule.schedule) text += " " + describeSchedule(*rule.schedule);
    return text;
}

std::string describeSchedule(const RuleSchedule& schedule) {
    // Appended to a rule sentence; the value is a time range.
    if (schedule == RuleSchedule::night) return localizedFormat("at night (%@)", {timeRange(schedule)});
    if (schedule == RuleSchedule::evening) return localizedFormat("in the evening (%@)", {timeRange(schedule)});
    if (schedule == RuleSchedule::workHours) {
        return localizedFormat("during work hours (Monday to Friday, %@)", {timeRange(schedule)});
    }
    if (schedule == RuleSchedule::weekends) return localized("on weekends");

    // Appended to a rule sentence: a daily time window.
    std::string text = localizedFormat(
        "from %@ to %@", {RuleSchedule::clockText(schedule.start), RuleSchedule::clockText(schedule.end)});
    // Appended: the days a rule applies.
    if (const std::string days = weekdayNames(schedule.weekdays); !days.empty()) {
        text += " " + localizedFormat("on %@", {days});
    }
    return text;
}

}  // namespace tolva::RuleSentence
