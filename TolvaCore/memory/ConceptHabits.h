#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "autopilot/HostConcept.h"
#include "foundation/Date.h"

namespace tolva {

struct DecisionRecord;

// How the user decided destinations of one purpose (telemetry, ads, …), and the standing
// policy that follows: privacy kinds may be blocked wholesale, function kinds allowed.
struct ConceptHabit {
    enum class Policy { block, allow, none };

    std::int64_t blockedCount = 0;
    std::int64_t allowedCount = 0;
    double blockedWeight = 0;  // decayed weights of the blocked records
    double allowedWeight = 0;
    std::set<std::string> domains;      // of the blocked records (their hosts when they have no domain)
    std::vector<std::string> examples;  // up to three distinct hosts of the newest blocks
    Policy policy = Policy::none;

    friend bool operator==(const ConceptHabit&, const ConceptHabit&) = default;
};

namespace ConceptHabits {

// Half-life of a remembered decision's weight in the habits: 180 days.
inline constexpr double halfLifeSeconds = 15'552'000;

// The habit of every concept that occurs in `records` (any order), weights decayed to `now`.
std::map<HostConcept, ConceptHabit> build(std::span<const DecisionRecord> records, Date now);

}  // namespace ConceptHabits

}  // namespace tolva
