/*
 * Checks how a flow is decided from remembered decisions, from habits per host concept, or by the
 * model when neither applies. One table drives the test: flow() builds the connection being
 * judged, neighbours() turns short rows into dated records with a similarity, and
 * AutopilotBrain::recall receives both with the habits, a model and a fixed date. The decision is
 * compared field by field with the row's expected one, or with the model's own prediction where
 * the row has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "autopilot/AutopilotModel.h"
#include "autopilot/FlowFeatures.h"
#include "memory/AutopilotBrain.h"
#include "memory/DecisionRecord.h"

namespace tolva {
namespace {

using Choice = AutopilotDecision::Choice;
using enum HostConcept;

// Ages are counted back from this fixed date, so the decay comes out the same on every run.
const Date today = Date::fromReferenceInterval(800'000'000);
constexpr double day = 86'400;
const std::string app = "system:curl";
const std::string host = "api.example.com";
const std::string homeNetwork = "wifi-1";
const std::string otherNetwork = "wifi-2";

// The baseline is a signed app on the home network, and a row passes a callback to alter just the
// fields it is about. The host has capitals and a trailing dot while the remembered one is plain,
// so an exact match depends on recall normalizing the name.
FlowFeatures flow(std::function<void(FlowFeatures&)> change = {}) {
    FlowFeatures f;
    f.appKey = app;
    f.isSigned = true;
    f.host = "API.Example.COM.";
    f.port = 443;
    f.hour = 12;
    f.network = {homeNetwork, NetworkContext::Kind::secured};
    if (change) change(f);
    return f;
}

// Rows fill these fields by position, so a new field belongs at the end. The defaults describe a
// fresh decision of weight 1 by another app on the home network.
struct Remembered {
    float similarity;
    bool blocked;
    std::string appKey = "system:other";
    std::optional<std::string> host = "other.example.net";
    double ageInDays = 0;
    double weight = 1;
    std::optional<std::string> network = homeNetwork;
    std::optional<std::string> domain = std::nullopt;
};

// Keeps the order of the rows, which decides the order of the examples when similarities are
// equal.
std::vector<HabitNeighbour> neighbours(std::vector<Remembered> list) {
    std::vector<HabitNeighbour> result;
    for (auto& r : list) {
        DecisionRecord record;
        record.appKey = r.appKey;
        record.host = r.host;
        record.domain = r.domain;
        record.blocked = r.blocked;
        record.date = today.addingSeconds(-r.ageInDays * day);
        record.weight = r.weight;
        record.network = r.network;
        result.push_back({std::move(record), r.similarity});
    }
    return result;
}

// The same app and host as the flow.
Remembered exact(float similarity, bool blocked) { return {similarity, blocked, app, host}; }

// Sets the policy directly, so recall's use of a habit is checked apart from the counts and
// weights it would normally follow from.
ConceptHabit blocking(std::int64_t count, std::vector<std::string> examples) {
    ConceptHabit habit;
    habit.blockedCount = count;
    habit.examples = std::move(examples);
    habit.policy = ConceptHabit::Policy::block;
    return habit;
}

// One allow at 0.9 has too little weight to be heard, and the concept habits then decide. One
// block against one equal allow is heard but split, and without habits the model decides. An
// invalid signature skips memory and habits alike, even with an exact block of similarity 1.
TEST(AutopilotBrain, RecallHearsMemoryThenConceptHabitsThenTheModel) {
    using Habits = std::map<HostConcept, ConceptHabit>;
    const FlowFeatures trackerFlow = flow([](FlowFeatures& f) { f.host = "ads.tracking.example.com"; });
    const Habits adsAndTracking = {{ads, blocking(4, {"a.example"})},
                                   {tracking, blocking(7, {"t1.example", "t2.example"})}};

    struct Case {
        const char* name;
        // An unsigned app is held to more: allows of other apps are not enough, and it needs an
        // allow for exactly this app and host. An exact block beside heavier allows does not
        // serve, so that row goes to the model.
        FlowFeatures features;
        // A similarity below 0.8 is dropped whatever its weight, as the row with 0.79 and weight
        // 10 shows. NaN compares false with every number, so the test has to be whether a
        // similarity reaches the limit, not whether it falls short.
        std::vector<Remembered> remembered;
        // A std::map sorts its keys, so the row that lists tracking before ads does not change
        // which concept wins a tie.
        Habits habits;
        // Nothing: the model's own prediction.
        std::optional<AutopilotDecision> expected;
    };
    // pDeny is the blocked share of the weight that counted: 3 against 1 gives 0.75, enough to
    // deny, and 1 against 3 gives 0.25, which allows a signed app.
    const auto similar = [](Choice choice, double pDeny, std::int64_t count, std::vector<std::string> examples) {
        return AutopilotDecision{
            choice, pDeny, {}, LearnedHabit::similar(choice == Choice::deny, count, std::move(examples))};
    };
    // pDeny is fixed at 0.9 here; 4 blocks and 7 blocks both give it.
    const auto byConcept = [](HostConcept c, std::int64_t count, std::vector<std::string> examples) {
        return AutopilotDecision{Choice::deny, 0.9, {}, LearnedHabit::byConcept(c, count, std::move(examples))};
    };
    // Weight halves every 90 days: an allow of weight 1 at 90 days and one of weight 2 at 180 days
    // both count 0.5, so 1.5 blocked gives 1.5 / 2 = 0.75. Another known network multiplies by
    // 0.35, so weight 3 shrinks to 1.05, too little to be heard. Examples go by falling
    // similarity: 0.99 h.example, 0.95 the domain d.example, 0.9 a repeat, 0.85 an empty name, and
    // 0.81 is cut, while the count stays 5.
    const Case cases[] = {
        {"invalid signature ignores an exact block",
         flow([](FlowFeatures& f) { f.signatureInvalid = true; }),
         {exact(1, true)},
         adsAndTracking,
         std::nullopt},
        {"an exact block lowers the bar to 0.6", flow(), {exact(0.95F, true)}, {}, similar(Choice::deny, 1, 1, {host})},
        {"0.85 is no exact match and 0.85 is not heard", flow(), {exact(0.85F, true)}, {}, std::nullopt},
        {"two blocks of other apps",
         flow(),
         {{0.82F, true, "a", "b.example"}, {0.85F, true, "a", "a.example"}},
         {},
         similar(Choice::deny, 1, 2, {"a.example", "b.example"})},
        {"0.79 is ignored entirely", flow(), {{0.79F, true, app, host, 0, 10}, exact(0.79F, true)}, {}, std::nullopt},
        {"a similarity that is not a number never counts", flow(), {{NAN, true, app, host, 0, 3}}, {}, std::nullopt},
        {"an undo at 0.8 is heard on its own",
         flow(),
         {{0.8F, true, "a", "u.example", 0, 3}},
         {},
         similar(Choice::deny, 1, 1, {"u.example"})},
        {"90 days halve",
         flow(),
         {{1, true, "a", "b.example", 0, 1.5}, {1, false, "a", "c.example", 90}},
         {},
         similar(Choice::deny, 0.75, 1, {"b.example"})},
        {"180 days quarter",
         flow(),
         {{1, true, "a", "b.example", 0, 1.5}, {1, false, "a", "c.example", 180, 2}},
         {},
         similar(Choice::deny, 0.75, 1, {"b.example"})},
        {"another known network counts 0.35",
         flow(),
         {{1, true, "a", "b.example", 0, 3, otherNetwork}},
         {},
         std::nullopt},
        {"no network on the flow: full weight",
         flow([](FlowFeatures& f) { f.network = NetworkContext::unknown; }),
         {{1, true, "a", "b.example", 0, 3, otherNetwork}},
         {},
         similar(Choice::deny, 1, 1, {"b.example"})},
        {"an exact match on another network is none",
         flow(),
         {{0.95F, true, app, host, 0, 1, otherNetwork}},
         {},
         std::nullopt},
        {"an exact match without network is one",
         flow(),
         {{0.95F, true, app, host, 0, 1, std::nullopt}},
         {},
         similar(Choice::deny, 1, 1, {host})},
        {"share 0.75 blocks",
         flow(),
         {{1, true, "a", "b.example", 0, 3}, {1, false, "a", "c.example"}},
         {},
         similar(Choice::deny, 0.75, 1, {"b.example"})},
        {"share 0.25 allows a signed app",
         flow(),
         {{1, true, "a", "b.example"}, {1, false, "a", "c.example", 0, 3}},
         {},
         similar(Choice::allow, 0.25, 1, {"c.example"})},
        {"share 0.5 falls back", flow(), {{1, true, "a", "b.example"}, {1, false, "a", "c.example"}}, {}, std::nullopt},
        {"an unsigned app is not allowed by others",
         flow([](FlowFeatures& f) { f.isSigned = false; }),
         {{1, false, "a", "c.example", 0, 2}},
         {},
         std::nullopt},
        {"an unsigned app is allowed by its own exact allow",
         flow([](FlowFeatures& f) { f.isSigned = false; }),
         {exact(0.95F, false), {1, false, "a", "c.example"}},
         {},
         similar(Choice::allow, 0, 2, {"c.example", host})},
        {"an unsigned app's exact block does not allow it",
         flow([](FlowFeatures& f) { f.isSigned = false; }),
         {{0.95F, true, app, host, 0, 0.5}, {1, false, "a", "c.example", 0, 2}},
         {},
         std::nullopt},
        {"examples: distinct, host or domain or empty, at most three",
         flow(),
         {{0.9F, true, "a", "h.example"},
          {0.95F, true, "a", std::nullopt, 0, 1, homeNetwork, "d.example"},
          {0.99F, true, "a", "h.example"},
          {0.85F, true, "a", std::nullopt},
          {0.81F, true, "a", "z.example"}},
         {},
         similar(Choice::deny, 1, 5, {"h.example", "d.example", ""})},
        {"equal similarities keep their order",
         flow(),
         {{0.9F, true, "a", "p.example"}, {0.9F, true, "a", "q.example"}},
         {},
         similar(Choice::deny, 1, 2, {"p.example", "q.example"})},
        {"the concept with most blocks",
         trackerFlow,
         {},
         adsAndTracking,
         byConcept(tracking, 7, {"t1.example", "t2.example"})},
        {"equal blocks: the first concept by name",
         trackerFlow,
         {},
         {{tracking, blocking(4, {"t.example"})}, {ads, blocking(4, {"a.example"})}},
         byConcept(ads, 4, {"a.example"})},
        {"unheard memory leaves it to the concepts",
         trackerFlow,
         {{0.9F, false, "a", "c.example"}},
         adsAndTracking,
         byConcept(tracking, 7, {"t1.example", "t2.example"})},
        {"a sign-in concept vetoes concept habits",
         flow([](FlowFeatures& f) { f.host = "ads.login.example.com"; }),
         {},
         adsAndTracking,
         std::nullopt},
        {"habits that do not block are not used",
         trackerFlow,
         {},
         {{ads, ConceptHabit{.blockedCount = 9, .policy = ConceptHabit::Policy::allow}}, {tracking, ConceptHabit{}}},
         std::nullopt},
        {"nothing remembered", flow(), {}, {}, std::nullopt},
    };

    // The fallback below must use the same model as recall, or rows without an expected decision
    // would compare two different predictions.
    const AutopilotModel model = AutopilotModel::fresh();
    for (const auto& c : cases) {
        const auto decision = AutopilotBrain::recall(c.features, model, neighbours(c.remembered), c.habits, today);
        const AutopilotDecision expected = c.expected.value_or(model.predict(c.features));
        EXPECT_EQ(decision.choice, expected.choice) << c.name;
        // Shares are computed in floating point, so they get a small tolerance; the other fields
        // must match exactly.
        EXPECT_NEAR(decision.pDeny, expected.pDeny, 1e-12) << c.name;
        EXPECT_EQ(decision.reasons, expected.reasons) << c.name;
        EXPECT_EQ(decision.habit, expected.habit) << c.name;
    }
}

}  // namespace
}  // namespace tolva
