#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "autopilot/HostConcept.h"

namespace tolva {

// The fixed phrase lists that history questions are read with, in fourteen languages: time
// phrases, direction and verdict words, concept words, country names and filler words. Every
// list is normalised, without empty or repeated phrases, longest first.
struct HistoryVocabulary {
    std::vector<std::string> today;
    std::vector<std::string> yesterday;
    std::vector<std::string> lastHour;
    std::vector<std::string> thisWeek;
    std::vector<std::string> lastWeek;
    std::vector<std::string> sentWords;
    std::vector<std::string> receivedWords;
    std::vector<std::string> blockedWords;
    // ads, telemetry, tracking and crash reports, in that order.
    std::vector<std::pair<HostConcept, std::vector<std::string>>> conceptWords;
    // Normalised country names in the fourteen languages with their upper-case region codes.
    struct CountryName {
        std::string name;
        std::string code;
    };
    std::vector<CountryName> countryNames;
    std::unordered_set<std::string> stopWords;

    // Built on first use, once, and read-only afterwards.
    static const HistoryVocabulary& shared();
    // One phrase list normalised, without empty or repeated phrases, longest first.
    static std::vector<std::string> prepare(const std::vector<std::string>& phrases);
};

}  // namespace tolva
