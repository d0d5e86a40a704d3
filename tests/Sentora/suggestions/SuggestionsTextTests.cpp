#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "suggestions/SuggestionsText.h"

namespace sentora {
namespace {

TEST(SuggestionsText, TheHeaderSaysHowNewConnectionsAreDecided) {
    struct Case {
        bool autopilot, prompts, defaultAllow;
        std::string begins;
    };
    const Case cases[] = {
        {true, false, false, "Vigila Pilot is on"},
        {false, true, false, "Vigila asks you about new connections."},
        {false, false, true, "Quiet mode: new connections are allowed"},
        {false, false, false, "Quiet mode: new connections are blocked"},
    };
    for (const auto& c : cases) {
        AppSettings app;
        app.autopilot = c.autopilot;
        tolva::FilterSettings filter;
        filter.promptsEnabled = c.prompts;
        filter.defaultAllow = c.defaultAllow;
        EXPECT_TRUE(SuggestionsText::headerSentence(app, filter).starts_with(c.begins)) << c.begins;
    }
    EXPECT_EQ(SuggestionsText::reviewChip(1), "1 to review");
    EXPECT_EQ(SuggestionsText::flagChip(1), "1 agent flag");
    EXPECT_EQ(SuggestionsText::flagChip(2), "2 agent flags");
}

TEST(SuggestionsText, HabitsWithAPolicyMostDecidedFirst) {
    using Policy = tolva::ConceptHabit::Policy;
    const std::map<tolva::HostConcept, tolva::ConceptHabit> habits = {
        {tolva::HostConcept::telemetry,
         {.blockedCount = 2, .allowedCount = 0, .examples = {"a.example", "b.example"}, .policy = Policy::block}},
        {tolva::HostConcept::ads, {.blockedCount = 1, .allowedCount = 0, .policy = Policy::none}},
        {tolva::HostConcept::updates, {.blockedCount = 0, .allowedCount = 5, .policy = Policy::allow}},
    };
    const auto rows = SuggestionsText::habitRows(habits);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].hostConcept, tolva::HostConcept::updates);
    EXPECT_FALSE(rows[0].blocks);
    EXPECT_EQ(rows[0].detail, "5 decisions");
    EXPECT_TRUE(rows[1].blocks);
    EXPECT_EQ(rows[1].detail, "2 decisions, like a.example, b.example");
    EXPECT_TRUE(rows[1].title.starts_with("You block ")) << rows[1].title;
    EXPECT_TRUE(SuggestionsText::habitRows({{tolva::HostConcept::ads, {.policy = Policy::none}}}).empty());
}

TEST(SuggestionsText, ConfidenceAndLearningAreWholePercentsCutDown) {
    Autopilot::Entry entry;
    entry.decision = {.choice = tolva::AutopilotDecision::Choice::allow, .pDeny = 0.0421, .reasons = {}, .habit = {}};
    EXPECT_EQ(SuggestionsText::decisionRow(entry).confidence, 95);
    entry.decision.choice = tolva::AutopilotDecision::Choice::deny;
    entry.decision.pDeny = 0.999;
    EXPECT_EQ(SuggestionsText::decisionRow(entry), (SuggestionsText::DecisionRow{.blocked = true, .confidence = 99}));

    EXPECT_EQ(SuggestionsText::agentState(0.999, false), "Learning: 99% done");
    EXPECT_EQ(SuggestionsText::agentState(0, true), "Learning: 0% done");
    EXPECT_EQ(SuggestionsText::agentState(1, false), "Baseline ready — watching for new destinations");
    EXPECT_EQ(SuggestionsText::agentState(1, true),
              "Baseline ready — new destinations are blocked until you allow them");
}

}  // namespace
}  // namespace sentora
