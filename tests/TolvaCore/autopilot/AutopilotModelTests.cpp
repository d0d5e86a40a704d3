/*
 * Pins down the autopilot's logistic model, from scoring through learning to storage. The weights
 * of a flow's keys are summed and squashed into pDeny, which two thresholds turn into deny, allow
 * or ask, while the heaviest keys become the reasons. Learning moves the weights of the flow's
 * keys against the error and towards their priors, and afterwards prunes a table that has grown
 * too large. Stored models are restored from JSON or replaced by a fresh one, and the local
 * provider hands out the model's own prediction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/AutopilotModel.h"
#include "autopilot/DecisionProvider.h"
#include "autopilot/FlowFeatures.h"

namespace tolva {
namespace {

using Choice = AutopilotDecision::Choice;
using Reasons = std::vector<AutopilotDecision::Reason>;

// A daytime telemetry upload of a signed app: its keys with a prior are bias, cat:telemetry,
// port:443, unknown-company, new-for-app and concept:telemetry (sum 3.2).
FlowFeatures telemetryUpload() {
    FlowFeatures f;
    f.appKey = "system:reporter";
    f.isSigned = true;
    f.host = "telemetry.example.com";
    f.category = Category::telemetry;
    f.port = 443;
    f.hour = 12;
    return f;
}

// The night-time DNS query without a host on an open network, in paranoid mode (sum 1.6).
FlowFeatures nightQuery() {
    FlowFeatures f;
    f.appKey = "system:resolver";
    f.isSigned = true;
    f.country = "DE";
    f.port = 53;
    f.proto = NetProto::udp;
    f.hour = 2;
    f.network = NetworkContext::makeID("Cafe", std::nullopt, WiFiSecurityLevel::open);
    f.mode = SecurityLevel::paranoid;
    return f;
}

// Replaces the whole table, so a key left out weighs 0 in a score and does not fall back to its
// prior. Thresholds and the example count stay those of a fresh model.
AutopilotModel withWeights(AutopilotModel::Weights weights) {
    AutopilotModel model = AutopilotModel::fresh();
    model.weights = std::move(weights);
    return model;
}

TEST(AutopilotModel, FreshModelDeniesTelemetryForItsFiveStrongestReasons) {
    const AutopilotModel model = AutopilotModel::fresh();
    EXPECT_EQ(AutopilotModel::priorWeights().size(), 38U);
    const auto decision = model.predict(telemetryUpload());
    // The sum is -0.6 + 2.2 - 0.4 + 0.5 + 0.7 + 0.8 = 3.2, with the bias first; the logistic
    // function makes it 0.96083, which lies above the deny threshold of 0.85.
    EXPECT_NEAR(decision.pDeny, 1 / (1 + std::exp(-3.2)), 1e-12);
    EXPECT_NEAR(decision.pDeny, 0.96083, 1e-5);
    EXPECT_EQ(decision.pDeny, model.score(telemetryUpload()));
    EXPECT_EQ(decision.choice, Choice::deny);
    // Ordered by absolute weight, which puts port:443 last with -0.4. The bias is missing although
    // its -0.6 outweighs two of the listed keys. Reasons need this check of their own because
    // comparing decisions ignores them.
    EXPECT_EQ(decision.reasons, (Reasons{{"cat:telemetry", 2.2},
                                         {"concept:telemetry", 0.8},
                                         {"new-for-app", 0.7},
                                         {"unknown-company", 0.5},
                                         {"port:443", -0.4}}));
    EXPECT_FALSE(decision.habit);
}

TEST(AutopilotModel, WorkedNightQueryAsksAndKeyOrderSettlesTies) {
    const auto decision = AutopilotModel::fresh().predict(nightQuery());
    // About 0.832, just short of the 0.85 needed to deny, hence ask. The five reasons and the bias
    // add up to 1.0; the other 0.6 comes from keys that the list leaves out.
    EXPECT_NEAR(decision.pDeny, 1 / (1 + std::exp(-1.6)), 1e-12);
    EXPECT_EQ(decision.choice, Choice::ask);
    // cat:unknown and ip-only tie at 0.6 and appear in the order in which keys() lists them.
    EXPECT_EQ(decision.reasons, (Reasons{{"port:53", -0.8},
                                         {"new-for-app", 0.7},
                                         {"cat:unknown", 0.6},
                                         {"ip-only", 0.6},
                                         {"unknown-company", 0.5}}));

    auto inbound = nightQuery();
    // The port precedes the direction in keys(), while the alphabet would put dir:inbound first,
    // so this tells the two ways of breaking a tie apart.
    inbound.direction = Direction::inbound;
    const auto reasons = AutopilotModel::fresh().predict(inbound).reasons;
    ASSERT_GE(reasons.size(), 2U);
    EXPECT_EQ(reasons[0].feature, "port:53");
    EXPECT_EQ(reasons[1].feature, "dir:inbound");
}

TEST(AutopilotModel, ReasonsLeaveOutTheBiasAndWeightsOfAtMostFiveHundredths) {
    const FlowFeatures flow = telemetryUpload();
    const auto reasonsOf = [&](AutopilotModel::Weights weights) {
        return withWeights(std::move(weights)).predict(flow).reasons;
    };
    // The limit applies to the absolute weight and is strict: 0.05 is dropped, -0.0500001 stays.
    // The bias is left out however heavy it is.
    EXPECT_EQ(reasonsOf({{"bias", 9}, {"cat:telemetry", 0.05}, {"port:443", -0.0500001}}),
              (Reasons{{"port:443", -0.0500001}}));
    EXPECT_TRUE(reasonsOf({}).empty());
    // Sorting by the signed value would put day first; by absolute value 0.2 comes before 0.1.
    EXPECT_EQ(reasonsOf({{"day", 0.1}, {"dir:outbound", -0.2}}), (Reasons{{"dir:outbound", -0.2}, {"day", 0.1}}));
}

TEST(AutopilotModel, ThresholdsAreInclusiveAndDenyWinsAnOverlap) {
    const FlowFeatures flow = telemetryUpload();
    const auto choiceWith = [&](double denyThreshold, double allowThreshold) {
        AutopilotModel model = withWeights({});  // pDeny 0.5 exactly
        model.denyThreshold = denyThreshold;
        model.allowThreshold = allowThreshold;
        return model.predict(flow).choice;
    };
    // With no weights the sum is 0 and pDeny 0.5, strictly between the two thresholds. The next
    // two cases move one threshold onto 0.5 to show that equality is enough.
    EXPECT_EQ(choiceWith(0.85, 0.15), Choice::ask);
    EXPECT_EQ(choiceWith(0.5, 0.15), Choice::deny);
    EXPECT_EQ(choiceWith(0.85, 0.5), Choice::allow);
    // Both conditions hold here, 0.5 >= 0.4 and 0.5 <= 0.6, so the deny test has to come before
    // the allow test.
    EXPECT_EQ(choiceWith(0.4, 0.6), Choice::deny);
    // Comparisons with NaN are false, so neither threshold is met and the flow is left to the
    // user.
    EXPECT_EQ(choiceWith(NAN, NAN), Choice::ask);

    const auto empty = withWeights({}).predict(flow);
    EXPECT_EQ(empty.pDeny, 0.5);
    EXPECT_TRUE(empty.reasons.empty());
}

TEST(AutopilotModel, LearningAllowLowersEveryKeyByRateTimesError) {
    const FlowFeatures flow = telemetryUpload();
    AutopilotModel model = AutopilotModel::fresh();
    const double p = model.score(flow);
    model.learn(flow, false, AutopilotModel::learningRate, AutopilotModel::regularization);

    // The error is p minus the target, and the target is 0 for allow. The weights still equal
    // their priors, so the regularization term is zero and each key drops by the same 0.35 *
    // 0.96083.
    const double step = 0.35 * p;
    EXPECT_NEAR(step, 0.33629, 1e-5);
    EXPECT_EQ(model.learnedExamples, 1);
    EXPECT_NEAR(model.weights.at("cat:telemetry"), 1.86371, 1e-5);
    EXPECT_NEAR(model.weights.at("bias"), -0.93629, 1e-5);
    for (const auto& key : flow.keys()) {
        const auto prior = AutopilotModel::priorWeights().find(key);
        // A key without a prior starts at 0 and therefore ends at minus the step.
        const double before = prior == AutopilotModel::priorWeights().end() ? 0.0 : prior->second;
        EXPECT_DOUBLE_EQ(model.weights.at(key), before - step) << key;
    }
    EXPECT_EQ(model.weights.size(), 38U + 6U);  // the flow's six keys without a prior were added
    EXPECT_EQ(model.denyThreshold, 0.85);
}

TEST(AutopilotModel, LearningPullsTowardsThePriorAndRestartsPrunedKeysThere) {
    const FlowFeatures flow = telemetryUpload();
    AutopilotModel model = withWeights({{"cat:telemetry", 3.2}});
    // The target is 1 for deny, so the error is negative: the sum is 3.2, p is 0.96083 and e is
    // about -0.03917.
    const double e = model.score(flow) - 1.0;
    model.learn(flow, true, 0.5, 0.1);
    // The pull towards the prior is (3.2 - 2.2) * 0.1 = 0.1 and outweighs the error, so the weight
    // falls to about 3.1696 even though the example confirmed deny.
    EXPECT_DOUBLE_EQ(model.weights.at("cat:telemetry"), 3.2 - 0.5 * ((3.2 - 2.2) * 0.1 + e));
    EXPECT_DOUBLE_EQ(model.weights.at("bias"), -0.6 - 0.5 * e);  // missing: starts from its prior
    EXPECT_DOUBLE_EQ(model.weights.at("day"), -0.5 * e);
}

TEST(AutopilotModel, PruningKeepsTheFortyThousandStrongestAboveFiftyThousand) {
    const FlowFeatures flow = telemetryUpload();
    // Learning adds this many entries, as none of the fillers is a key of the flow. Fillers are
    // counted so that the table reaches the wanted size after learning, not before.
    const std::size_t flowKeys = flow.keys().size();
    // Fillers weigh 0.001, 0.002, …; the flow's own keys end up far weaker than the strongest.
    const auto filled = [&](std::size_t entriesAfterLearning) {
        AutopilotModel::Weights weights;
        for (std::size_t i = 0; i < entriesAfterLearning - flowKeys; ++i)
            weights.emplace("filler:" + std::to_string(i), 1e-3 * double(i + 1));
        return withWeights(std::move(weights));
    };

    // Exactly 50,000 entries is still allowed; pruning starts above that number.
    AutopilotModel atLimit = filled(50'000);
    atLimit.learn(flow, true, 0.35, 0.01);
    EXPECT_EQ(atLimit.weights.size(), 50'000U);

    AutopilotModel over = filled(50'003);
    over.learn(flow, true, 0.35, 0.01);
    ASSERT_EQ(over.weights.size(), 40'000U);
    const std::size_t fillers = 50'003 - flowKeys;
    // Weights rise with the index, so the weakest fillers go first. With 12 flow keys there are
    // 49,991 fillers, and filler:9991, weighing 9.992, is the first one kept.
    const std::size_t firstKept = fillers - 40'000;
    EXPECT_FALSE(over.weights.contains("filler:" + std::to_string(firstKept - 1)));
    for (std::size_t i = firstKept; i < fillers; ++i)
        ASSERT_TRUE(over.weights.contains("filler:" + std::to_string(i))) << i;
    EXPECT_EQ(over.learnedExamples, 1);

    // A pruned key weighs nothing until it is learned again, from its prior.
    EXPECT_FALSE(over.weights.contains("cat:telemetry"));
    over.learn(flow, true, 0.35, 0.01);
    // All keys of the flow were pruned, so p is 0.5 again and the weight becomes 2.2 + 0.35 * 0.5
    // = 2.375. Starting from 0 would have given 0.175.
    EXPECT_GT(over.weights.at("cat:telemetry"), 2.2);
}

TEST(AutopilotModel, JSONNeedsAllFourMembersAndAStoredModelIsTakenWholeOrNotAtAll) {
    AutopilotModel model = AutopilotModel::fresh();
    model.learn(telemetryUpload(), true, 0.35, 0.01);
    const auto bytes = JSON::encode(model);
    // Equality after the round trip requires the weights to be written with enough digits to read
    // back the same doubles.
    EXPECT_EQ(JSON::decode<AutopilotModel>(bytes), model);
    EXPECT_EQ(AutopilotModel::restore(bytes).model, model);
    EXPECT_FALSE(AutopilotModel::restore(bytes).failure);

    // In order: a missing count, a weight given as text, an array for the weights, a fractional
    // count, a null threshold, a missing closing brace and no text at all.
    const char* unreadable[] = {
        R"({"weights":{"bias":1},"denyThreshold":0.9,"allowThreshold":0.1})",
        R"({"weights":{"bias":"1"},"learnedExamples":3,"denyThreshold":0.9,"allowThreshold":0.1})",
        R"({"weights":[],"learnedExamples":3,"denyThreshold":0.9,"allowThreshold":0.1})",
        R"({"weights":{"bias":1},"learnedExamples":3.5,"denyThreshold":0.9,"allowThreshold":0.1})",
        R"({"weights":{"bias":1},"learnedExamples":3,"denyThreshold":null,"allowThreshold":0.1})",
        R"({"weights":{"bias":1},"learnedExamples":3,"denyThreshold":0.9,"allowThreshold":0.1)",
        "",
    };
    for (const char* text : unreadable) {
        const auto restored = AutopilotModel::restore(JSON::bytesOf(text));
        // No readable member is carried over: a bias of 1 or a threshold of 0.9 must not end up in
        // the fresh model. The failure lets the caller tell this from a stored model that happens
        // to be fresh.
        EXPECT_EQ(restored.model, AutopilotModel::fresh()) << text;
        EXPECT_TRUE(restored.failure) << text;
    }
}

TEST(AutopilotModel, LocalProviderAnswersWithTheModel) {
    const LocalDecisionProvider provider(AutopilotModel::fresh());
    std::optional<AutopilotDecision> answer;
    // The callback has to run before decide returns, because the answer is checked right after it.
    provider.decide(telemetryUpload(), [&](AutopilotDecision decision) { answer = std::move(decision); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, AutopilotModel::fresh().predict(telemetryUpload()));
}

}  // namespace
}  // namespace tolva
