/*
 * Turns settings, learned habits, automatic decisions, agent flags and host summaries into
 * localized sentences and small row structs. The functions keep no state between calls and only
 * read their arguments, so a row shows the moment it was built and must be built again when its
 * source changes. An automatic decision takes two steps: decisionRow reduces the entry to a whole
 * percent and a reason, then decisionDetail formats that row for a locale.
 */
#include "suggestions/SuggestionsText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "agents/AgentFlagCopy.h"
#include "connections/HostSummary.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "locale/LocaleFormat.h"
#include "suggestions/Suggestion.h"
#include "wording/PromptCopy.h"

namespace sentora::SuggestionsText {
namespace {

// Whole percent, cut toward zero; the small margin keeps 0.29 from reading 28.
int wholePercent(double share) { return static_cast<int>(std::floor(100 * share + 1e-9)); }

}  // namespace

// The tests run in order of precedence: the autopilot's sentence wins even when prompts are on,
// and defaultAllow only matters once both are off.
std::string headerSentence(const AppSettings& app, const tolva::FilterSettings& filter) {
    if (app.autopilot) {
        return tolva::localized(
            "Vigila Pilot is on: the on-device AI decides the connections it's sure about and asks you about the "
            "rest.");
    }
    if (filter.promptsEnabled) {
        return tolva::localized(
            "Vigila asks you about new connections. Anything you missed, or that happened while "
            "Vigila was closed, waits here.");
    }
    if (filter.defaultAllow) {
        return tolva::localized(
            "Quiet mode: new connections are allowed without asking and listed here so you can decide later.");
    }
    return tolva::localized("Quiet mode: new connections are blocked without asking. Allow the ones you trust here.");
}

std::string reviewChip(std::size_t suggestions) {
    return tolva::localizedFormat("%lld to review", {static_cast<std::int64_t>(suggestions)});
}

std::string flagChip(std::size_t flags) {
    return flags == 1 ? tolva::localized("1 agent flag")
                      : tolva::localizedFormat("%lld agent flags", {static_cast<std::int64_t>(flags)});
}

std::vector<HabitRow> habitRows(const std::map<tolva::HostConcept, tolva::ConceptHabit>& habits) {
    std::vector<std::pair<std::int64_t, HabitRow>> counted;
    for (const auto& [hostConcept, habit] : habits) {
        if (habit.policy == tolva::ConceptHabit::Policy::none) continue;
        const bool blocks = habit.policy == tolva::ConceptHabit::Policy::block;
        // Both answers count, whichever policy won: 7 blocked and 1 allowed under a block policy
        // reads "8 decisions".
        const std::int64_t decisions = habit.blockedCount + habit.allowedCount;
        const auto kind = tolva::title(hostConcept);
        std::string examples;
        for (const auto& example : habit.examples) examples += (examples.empty() ? "" : ", ") + example;
        counted.emplace_back(decisions,
                             HabitRow{.hostConcept = hostConcept,
                                      .blocks = blocks,
                                      .title = tolva::localizedFormat(blocks ? "You block %@" : "You allow %@", {kind}),
                                      .detail = examples.empty() ? tolva::localizedFormat("%lld decisions", {decisions})
                                                                 : tolva::localizedFormat("%lld decisions, like %@",
                                                                                          {decisions, examples})});
    }
    // The map hands over its habits in concept order, and a plain sort could swap equal counts.
    // Counts of 2, 5 and 5 come out as 5, 5, 2 with the two fives still in concept order.
    std::ranges::stable_sort(counted, [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HabitRow> rows;
    for (auto& [decisions, row] : counted) rows.push_back(std::move(row));
    return rows;
}

DecisionRow decisionRow(const Autopilot::Entry& entry) {
    const auto& decision = entry.decision;
    // Sureness is the larger of the two probabilities, whatever the choice was: pDeny 0.08 gives
    // max(0.08, 0.92), shown as 92, and for a pDeny from 0 to 1 it does not fall below 50. A
    // decision that carries a habit cites that habit in place of its own explanation.
    return {.blocked = decision.choice == tolva::AutopilotDecision::Choice::deny,
            .confidence = wholePercent(std::max(decision.pDeny, 1 - decision.pDeny)),
            .reason = decision.habit ? tolva::PromptCopy::similarDecision(*decision.habit) : decision.explanation()};
}

std::string agentState(double progress, bool agentMode) {
    // Cutting instead of rounding matters near the end: 0.996 reads 99%, not 100% while learning
    // still runs. The mode changes the sentence only once progress reaches 1.
    if (progress < 1) return tolva::localizedFormat("Learning: %lld%% done", {wholePercent(progress)});
    return agentMode ? tolva::localized("Baseline ready — new destinations are blocked until you allow them")
                     : tolva::localized("Baseline ready — watching for new destinations");
}

std::string wifiSentence(bool locationAuthorized) {
    return locationAuthorized
               ? tolva::localized(
                     "Vigila also learns per Wi-Fi network: what you allow at home can stay blocked on a "
                     "café or jobsite Wi-Fi.")
               : tolva::localized(
                     "Vigila can learn per Wi-Fi network once this computer lets it see the network's "
                     "name.");
}

CardButtons cardButtons(tolva::SuggestionAction action, bool expanded) {
    CardButtons buttons;
    buttons.primaryIsBlock = action == tolva::SuggestionAction::block;
    if (action == tolva::SuggestionAction::review) {
        buttons.primaryTitle = tolva::localized(expanded ? "Hide" : "Review");
    } else {
        buttons.primaryTitle = tolva::title(action);
    }
    // Must come after the title is chosen, because a card that does not suggest blocking reuses
    // that title as its help text.
    buttons.primaryHelp =
        buttons.primaryIsBlock ? tolva::localized("Blocking is the safe choice") : buttons.primaryTitle;
    // Only a block suggestion gets the opposite answer here; the other cards offer Ignore.
    buttons.secondaryTitle = tolva::localized(buttons.primaryIsBlock ? "Allow" : "Ignore");
    return buttons;
}

std::vector<DetailRow> detailRows(const HostSummary& summary) {
    std::string protocol(tolva::rawValue(summary.proto));
    // toupper is undefined for negative values other than EOF, so the letter goes through unsigned
    // char first.
    for (auto& letter : protocol) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::vector<DetailRow> rows{
        {tolva::localized("Server"), summary.destination()},
        {tolva::localized("Address"), summary.ip + " · " + protocol + " " + std::to_string(summary.port)},
        {tolva::localized("Decided"),
         tolva::localized(summary.verdict == tolva::Action::deny ? "Blocked by default, no rule matched"
                                                                 : "Allowed by default, no rule matched")},
    };
    // Added only when the company is known, so the result has three or four rows and callers can't
    // rely on a fixed number.
    if (auto company = summary.companyName()) rows.push_back({tolva::localized("Company"), std::move(*company)});
    return rows;
}

ScopeItems scopeItems(const HostSummary& summary, bool block) {
    const auto site = SuggestionScope::site(summary);
    // Callers must pass a summary whose app is set, since the name is read through it
    // unconditionally.
    const auto app = summary.app->displayName();
    const auto server = summary.destination();
    if (block) {
        return {.server = tolva::localizedFormat("Block %@", {server}),
                .site = site ? tolva::localizedFormat("Block any %@", {site->displayText()}) : std::string(),
                .app = tolva::localizedFormat("Block all connections for %@", {app})};
    }
    return {.server = tolva::localizedFormat("Allow %@", {server}),
            .site = site ? tolva::localizedFormat("Allow any %@", {site->displayText()}) : std::string(),
            .app = tolva::localizedFormat("Allow all connections for %@", {app})};
}

std::string decisionTitle(const Autopilot::Entry& entry) {
    const bool blocked = entry.decision.choice == tolva::AutopilotDecision::Choice::deny;
    // Translator comment: Vigila Pilot decision: app → destination.
    return tolva::localizedFormat(blocked ? "Blocked %@ → %@" : "Allowed %@ → %@",
                                  {entry.app.displayName(), entry.target});
}

// Dividing by 100.0 turns 92 back into the share 0.92; an integer division would drop every value
// below 100 to 0.
std::string decisionDetail(const DecisionRow& row, const tolva::Locale& locale) {
    // Translator comment: Vigila Pilot confidence (a percentage) and its reason.
    return tolva::localizedFormat("%@ sure · %@",
                                  {tolva::LocaleFormat::percent(row.confidence / 100.0, locale), row.reason});
}

FlagRow flagRow(const tolva::AgentFlag& flag, const std::optional<std::string>& explanation, tolva::Date now,
                const tolva::Locale& locale) {
    FlagRow row;
    // The upload spike is tested first, so a blocked spike keeps the arrow and not the hand. A
    // flag that is neither a spike nor blocked leaves danger at its default, false.
    if (flag.signal.kind() == tolva::AgentSignal::Kind::uploadSpike) {
        row.symbol = "arrow.up.circle.fill";
        row.danger = true;
    } else if (flag.blocked) {
        row.symbol = "hand.raised.circle.fill";
        row.danger = true;
    } else {
        row.symbol = "arrow.up.forward.circle";
    }
    // A given explanation replaces the standard wording even when it is an empty string; only a
    // missing one falls back.
    row.text = explanation.value_or(tolva::AgentFlagCopy::detail(flag));
    const auto when = tolva::LocaleFormat::relativeTime(flag.date.secondsSince(now), locale);
    // A blocked flag shows just its time; one let through puts the bytes it sent in front.
    row.status = flag.blocked ? when : tolva::AgentFlagCopy::byteText(flag.bytesSent) + " · " + when;
    row.approveTitle = tolva::localized(flag.blocked ? "Allow" : "It's fine");
    row.blockTitle = tolva::localized(flag.blocked ? "Keep blocked" : "Block");
    row.approveFirst = flag.blocked;
    return row;
}

}  // namespace sentora::SuggestionsText
