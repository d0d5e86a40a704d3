#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "memory/ConceptHabits.h"
#include "rules/AppSettings.h"
#include "settings/FilterSettings.h"

// The Suggestions page's own sentences and the rows it makes of what the autopilot and the agent
// watch hold; the page lays them out.
namespace sentora::SuggestionsText {

inline constexpr std::size_t decisionRowLimit = 50;
inline constexpr std::size_t flagRowLimit = 10;

// What the page's header says of how new connections are decided now.
std::string headerSentence(const AppSettings& app, const tolva::FilterSettings& filter);
// "3 to review"; "1 agent flag", "2 agent flags".
std::string reviewChip(std::size_t suggestions);
std::string flagChip(std::size_t flags);

// One habit the autopilot follows: what the user blocks or allows, and how often.
struct HabitRow {
    tolva::HostConcept hostConcept;
    bool blocks = false;
    std::string title;
    std::string detail;
    friend bool operator==(const HabitRow&, const HabitRow&) = default;
};
// Habits with a policy, the most decided first (equal counts in concept order).
std::vector<HabitRow> habitRows(const std::map<tolva::HostConcept, tolva::ConceptHabit>& habits);

// One automatic decision: how sure it was, in whole percent, and why.
struct DecisionRow {
    bool blocked = false;
    int confidence = 0;
    std::string reason;
    friend bool operator==(const DecisionRow&, const DecisionRow&) = default;
};
DecisionRow decisionRow(const Autopilot::Entry& entry);

// Where an agent's learning stands: "Learning: 42% done", or ready and what that means in the
// current mode.
std::string agentState(double progress, bool agentMode);

}  // namespace sentora::SuggestionsText
