#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/RuleSchedule.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

// The phrase families that typed orders are recognised by, in fourteen languages, normalised once.
namespace tolva::CommandInterpreter {

struct Vocabulary {
    using Phrases = std::vector<std::string>;

    // In the order the parser tries them: underAttack, paranoid, coffeeShop, agent, home.
    std::vector<std::pair<SecurityLevel, Phrases>> securityLevels;
    Phrases modeWords;
    Phrases autopilotPhrases;
    Phrases silentWords;
    Phrases alertPhrases;
    Phrases killSwitchPhrases;
    Phrases firewallWords;
    Phrases onWords;
    Phrases offWords;
    Phrases unblockPhrases;
    Phrases allowVerbs;
    Phrases blockVerbs;
    // The never-allow phrases, the polite words, the un-block, allow and block phrases, then the
    // negations: taken out of an order before its app and target are read.
    Phrases commandWords;
    Phrases targetSeparators;
    Phrases connectionWords;
    Phrases neverAllowPhrases;
    // In the order of `Shield`.
    std::vector<std::pair<Shield, std::set<std::string>>> shields;
    Phrases fillerWords;
    Phrases childSafetyPhrases;
    Phrases safariOnlyPhrases;
    // Longest phrase first; of equal lengths, night before evening, weekends and office hours.
    std::vector<std::pair<std::string, RuleSchedule>> timePhrases;
    // Times that no schedule stands for, by the part they play: "until" 6pm, "tomorrow", 6 "pm",
    // "for" "two" "hours".
    struct UnscheduledTimes {
        Phrases leads;
        Phrases days;
        Phrases clockNames;
        Phrases clockSuffixes;
        Phrases durationLeads;
        Phrases durationCounts;
        Phrases durationUnits;
    };
    UnscheduledTimes unscheduledTimes;
    // Words that join two orders in one sentence.
    Phrases clauseWords;
    // Sorted, for look-ups; the order of removal does not matter.
    std::vector<std::string> stopWords;
};

// The shared table, built on first use and only read afterwards.
const Vocabulary& vocabulary();

// The phrases normalised, without the empty ones and duplicates, longest first, so that a longer
// phrase is taken out of an order before a shorter one inside it.
std::vector<std::string> normalizeList(std::span<const std::string_view> phrases);

}  // namespace tolva::CommandInterpreter
