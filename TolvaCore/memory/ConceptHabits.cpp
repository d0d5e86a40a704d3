/*
 * Condenses decision records into one habit per concept. The records are walked from newest to
 * oldest and each is added to every concept it carries; the policies follow in a second pass,
 * because they depend on the finished counts and weights. Weights fade with age, but counts do
 * not.
 */
#include "memory/ConceptHabits.h"

#include <algorithm>
#include <cmath>

#include "autopilot/HostConcepts.h"
#include "memory/DecisionRecord.h"

namespace tolva::ConceptHabits {
namespace {

constexpr std::size_t maxExamples = 3;

void addBlock(ConceptHabit& habit, const DecisionRecord& record, double weight) {
    habit.blockedCount += 1;
    habit.blockedWeight += weight;
    // A record without a domain counts by its host, so blocks of two different address literals
    // make two sites.
    if (const auto& site = record.domain ? record.domain : record.host) habit.domains.insert(*site);
    // Keeps the latest names only because build passes the newest records first.
    if (habit.examples.size() < maxExamples) {
        if (const auto& name = record.host ? record.host : record.domain) {
            if (std::ranges::find(habit.examples, *name) == habit.examples.end()) habit.examples.push_back(*name);
        }
    }
}

ConceptHabit::Policy policyOf(HostConcept hostConcept, const ConceptHabit& habit) {
    // Privacy kinds: blocked often, across sites, and hardly ever allowed.
    constexpr std::int64_t minBlocks = 3;
    constexpr double allowedShareOfBlocked = 0.1;
    constexpr std::size_t minDomains = 2;
    // Function kinds: allowed often and never blocked.
    constexpr std::int64_t minAllows = 5;
    if (isPrivacy(hostConcept)) {
        // All three must hold. Against a blocked weight of 3, an allowed weight of 0.25 passes and
        // one of 0.5 does not.
        const bool block = habit.blockedCount >= minBlocks &&
                           habit.blockedWeight * allowedShareOfBlocked >= habit.allowedWeight &&
                           habit.domains.size() >= minDomains;
        return block ? ConceptHabit::Policy::block : ConceptHabit::Policy::none;
    }
    // A single block among the records rules this out however old it is, since counts do not
    // decay.
    const bool allow = habit.blockedCount == 0 && habit.allowedCount >= minAllows;
    return allow ? ConceptHabit::Policy::allow : ConceptHabit::Policy::none;
}

}  // namespace

std::map<HostConcept, ConceptHabit> build(std::span<const DecisionRecord> records, Date now) {
    std::vector<const DecisionRecord*> newestFirst;
    newestFirst.reserve(records.size());
    // The pointers refer to the caller's records, which are sorted this way without being copied.
    for (const auto& record : records) newestFirst.push_back(&record);
    std::ranges::stable_sort(newestFirst, std::ranges::greater(), [](const DecisionRecord* r) { return r->date; });

    std::map<HostConcept, ConceptHabit> habits;
    for (const DecisionRecord* record : newestFirst) {
        if (record->concepts.empty()) continue;
        const double age = now.secondsSince(record->date);
        // A record of weight 1 counts 0.5 after 180 days and 0.25 after 360.
        const double weight = record->weight * std::exp2(-age / halfLifeSeconds);
        for (const HostConcept hostConcept : record->concepts) {
            ConceptHabit& habit = habits[hostConcept];
            if (record->blocked) {
                addBlock(habit, *record, weight);
            } else {
                habit.allowedCount += 1;
                habit.allowedWeight += weight;
            }
        }
    }
    for (auto& [hostConcept, habit] : habits) habit.policy = policyOf(hostConcept, habit);
    return habits;
}

}  // namespace tolva::ConceptHabits
