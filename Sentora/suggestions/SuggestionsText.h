#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentFlag.h"
#include "autopilot/Autopilot.h"
#include "foundation/Date.h"
#include "locale/Locale.h"
#include "memory/ConceptHabits.h"
#include "rules/AppSettings.h"
#include "settings/FilterSettings.h"
#include "wording/SuggestionCopy.h"

namespace sentora {
struct HostSummary;
}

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

// What the page says of learning per Wi-Fi network, depending on whether it may read the
// network's name.
std::string wifiSentence(bool locationAuthorized);

// The two answer buttons of a suggestion's card.
struct CardButtons {
    std::string primaryTitle;
    std::string primaryHelp;
    bool primaryIsBlock = false;
    std::string secondaryTitle;
    friend bool operator==(const CardButtons&, const CardButtons&) = default;
};
// A card that only asks for a look opens and closes its details with its primary button.
CardButtons cardButtons(tolva::SuggestionAction action, bool expanded);

// The label and value pairs of a card's opened details: server, address, how it was decided and,
// when known, the company.
struct DetailRow {
    std::string label;
    std::string value;
    friend bool operator==(const DetailRow&, const DetailRow&) = default;
};
std::vector<DetailRow> detailRows(const HostSummary& summary);

// The items of a card's "Allow…" or "Block…" menu: this server, the whole website (none when the
// destination has no website of its own) and the whole app.
struct ScopeItems {
    std::string server;
    std::string site;  // empty without a website
    std::string app;
    friend bool operator==(const ScopeItems&, const ScopeItems&) = default;
};
ScopeItems scopeItems(const HostSummary& summary, bool block);

// An automatic decision's two lines: "Blocked curl → example.com", "92% sure · why".
std::string decisionTitle(const Autopilot::Entry& entry);
std::string decisionDetail(const DecisionRow& row, const tolva::Locale& locale);

// A flag's look: its symbol and whether it reads as a danger (else a caution), the line under its
// sentence, and its two buttons; a blocked flag offers approval first, one let through blocking.
struct FlagRow {
    std::string symbol;
    bool danger = false;
    std::string text;
    std::string status;
    std::string approveTitle;
    std::string blockTitle;
    bool approveFirst = false;
    friend bool operator==(const FlagRow&, const FlagRow&) = default;
};
FlagRow flagRow(const tolva::AgentFlag& flag, const std::optional<std::string>& explanation, tolva::Date now,
                const tolva::Locale& locale);

}  // namespace sentora::SuggestionsText
