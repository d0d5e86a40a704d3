#include "suggestions/SuggestionsText.h"

#include <algorithm>
#include <cmath>

#include "foundation/Localization.h"
#include "wording/PromptCopy.h"

namespace sentora::SuggestionsText {
namespace {

// Whole percent, cut toward zero; the small margin keeps 0.29 from reading 28.
int wholePercent(double share) { return static_cast<int>(std::floor(100 * share + 1e-9)); }

}  // namespace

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
    std::ranges::stable_sort(counted, [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HabitRow> rows;
    for (auto& [decisions, row] : counted) rows.push_back(std::move(row));
    return rows;
}

DecisionRow decisionRow(const Autopilot::Entry& entry) {
    const auto& decision = entry.decision;
    return {.blocked = decision.choice == tolva::AutopilotDecision::Choice::deny,
            .confidence = wholePercent(std::max(decision.pDeny, 1 - decision.pDeny)),
            .reason = decision.habit ? tolva::PromptCopy::similarDecision(*decision.habit) : decision.explanation()};
}

std::string agentState(double progress, bool agentMode) {
    if (progress < 1) return tolva::localizedFormat("Learning: %lld%% done", {wholePercent(progress)});
    return agentMode ? tolva::localized("Baseline ready — new destinations are blocked until you allow them")
                     : tolva::localized("Baseline ready — watching for new destinations");
}

}  // namespace sentora::SuggestionsText
