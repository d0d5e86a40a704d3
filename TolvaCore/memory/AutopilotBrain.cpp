/*
 * Answers a flow from past decisions where they are clear enough and from the model otherwise. A
 * flow with an invalid signature goes straight to the model. For the others the similar decisions
 * vote with decayed weights, then the concept habits are asked, and the first step to return a
 * decision wins. An empty result from a step means it has no opinion and passes the flow on.
 */
#include "memory/AutopilotBrain.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/AutopilotModel.h"
#include "autopilot/FlowFeatures.h"
#include "autopilot/HostConcepts.h"
#include "hosts/HostInput.h"
#include "memory/DecisionRecord.h"

namespace tolva::AutopilotBrain {
namespace {

// Similarities are single-precision, and compared as such.
constexpr float strongSimilarity = 0.8F;
// An exact match needs this similarity on top of the same app and host.
constexpr float exactSimilarity = 0.9F;
// A decision taken on another known network counts for this much.
constexpr double otherNetworkFactor = 0.35;
// Summed weight from which the neighbours are heard. One fresh decision of weight 1 gives at most
// 1.0 and is not enough; two at similarity 0.8 give 1.6 and are.
constexpr double heardTotal = 1.2;
// With an exact match a single decision can do: weight 1 at similarity 0.95 stays above this for
// roughly 60 days.
constexpr double heardTotalWithExactMatch = 0.6;
// From this share of the total upwards the vote blocks, and up to allowShare it allows. Anything
// between is a split vote and gives no decision.
constexpr double blockShare = 0.75;
constexpr double allowShare = 0.25;
constexpr std::size_t maxExamples = 3;
constexpr double conceptBlockProbability = 0.9;

std::optional<AutopilotDecision> fromSimilarDecisions(const FlowFeatures& features,
                                                      std::span<const HabitNeighbour> neighbours, Date now) {
    std::vector<const HabitNeighbour*> strong;
    for (const auto& neighbour : neighbours) {
        if (neighbour.similarity >= strongSimilarity) strong.push_back(&neighbour);
    }
    // Closest first, so that the exact match kept below is the most similar one and the examples
    // name the closest hosts. Equal similarities keep the caller's order.
    std::ranges::stable_sort(strong, std::ranges::greater(), &HabitNeighbour::similarity);

    const std::optional<std::string>& flowNetwork = features.network.id;
    const std::optional<std::string> flowHost =
        features.host ? std::optional(HostInput::normalizedHost(*features.host)) : std::nullopt;

    double blockScore = 0;
    double allowScore = 0;
    const HabitNeighbour* exact = nullptr;
    for (const HabitNeighbour* neighbour : strong) {
        const DecisionRecord& record = neighbour->record;
        // Both ids must be known and differ; a missing id on either side costs the record nothing.
        const bool otherNetwork = flowNetwork && record.network && *flowNetwork != *record.network;
        const double age = now.secondsSince(record.date);
        // An undo of weight 3 at similarity 0.9, 90 days old and from another network, adds 3 ×
        // 0.9 × 0.35 × 0.5, about 0.47.
        const double contribution = record.weight * neighbour->similarity * (otherNetwork ? otherNetworkFactor : 1.0) *
                                    std::exp2(-age / halfLifeSeconds);
        (record.blocked ? blockScore : allowScore) += contribution;
        // Two absent hosts compare equal, so a flow without a host name can match a record without
        // one.
        if (!exact && record.appKey == features.appKey && record.host == flowHost &&
            neighbour->similarity >= exactSimilarity && !otherNetwork)
            exact = neighbour;
    }
    const double total = allowScore + blockScore;
    // Whatever passes has a total of at least 0.6, so the division below never meets zero. The
    // negated form also turns away a total that is not a number.
    if (!(total >= heardTotal || (exact && total >= heardTotalWithExactMatch))) return std::nullopt;

    const double share = blockScore / total;
    bool blocks = false;
    if (share >= blockShare) {
        blocks = true;
    } else if (share <= allowShare) {
        // An unsigned program is allowed by habit only when the exact match was itself an allow;
        // merely similar allows do not suffice.
        if (!features.isSigned && !(exact && !exact->record.blocked)) return std::nullopt;
    } else {
        return std::nullopt;
    }

    // Counts every strong neighbour on the winning side, while the examples stop at three distinct
    // names.
    std::int64_t agreeing = 0;
    std::vector<std::string> examples;
    for (const HabitNeighbour* neighbour : strong) {
        const DecisionRecord& record = neighbour->record;
        if (record.blocked != blocks) continue;
        ++agreeing;
        std::string name = record.host ? *record.host : record.domain.value_or(std::string());
        if (examples.size() < maxExamples && std::ranges::find(examples, name) == examples.end())
            examples.push_back(std::move(name));
    }
    return AutopilotDecision{blocks ? AutopilotDecision::Choice::deny : AutopilotDecision::Choice::allow,
                             share,
                             {},
                             LearnedHabit::similar(blocks, agreeing, std::move(examples))};
}

// Looks only for block policies, so the result is a deny or nothing; an allow policy has no effect
// here.
std::optional<AutopilotDecision> fromConceptHabits(const FlowFeatures& features,
                                                   const std::map<HostConcept, ConceptHabit>& habits) {
    const HostConceptSet concepts = features.concepts();
    if (concepts.empty()) return std::nullopt;
    // A flow that signs in, updates, checks a licence or delivers notifications does something
    // the user needs, whatever else its name says.
    for (const HostConcept c : HostConceptSet::byRawName) {
        if (concepts.contains(c) && !isPrivacy(c)) return std::nullopt;
    }
    // The concepts are visited in raw-name order; the first of equal counts wins.
    std::optional<std::pair<HostConcept, const ConceptHabit*>> chosen;
    concepts.forEachSorted([&](HostConcept c) {
        const auto habit = habits.find(c);
        if (habit == habits.end() || habit->second.policy != ConceptHabit::Policy::block) return;
        if (!chosen || habit->second.blockedCount > chosen->second->blockedCount) chosen.emplace(c, &habit->second);
    });
    if (!chosen) return std::nullopt;
    const auto& [hostConcept, habit] = *chosen;
    return AutopilotDecision{AutopilotDecision::Choice::deny,
                             conceptBlockProbability,
                             {},
                             LearnedHabit::byConcept(hostConcept, habit->blockedCount, habit->examples)};
}

}  // namespace

AutopilotDecision recall(const FlowFeatures& features, const AutopilotModel& model,
                         std::span<const HabitNeighbour> neighbours, const std::map<HostConcept, ConceptHabit>& habits,
                         Date now) {
    // Code whose signature failed is judged afresh every time, never by habit.
    if (features.signatureInvalid) return model.predict(features);
    // Similar decisions go before the concept habits, so clear allows of similar flows override a
    // blocked purpose. A split vote falls through and can still end in a deny by concept.
    if (auto decision = fromSimilarDecisions(features, neighbours, now)) return std::move(*decision);
    if (auto decision = fromConceptHabits(features, habits)) return std::move(*decision);
    return model.predict(features);
}

}  // namespace tolva::AutopilotBrain
