#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autopilot/AutopilotFixture.h"
#include "database/TolvaDatabase.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

using Choice = tolva::AutopilotDecision::Choice;

// Whether the autopilot acts: only when switched on, sure, and with a rule store to write to.
TEST(Autopilot, DecidesAlwaysButAnswersOnlyWhenOnAndSure) {
    struct Case {
        const char* name;
        bool on;
        std::optional<bool> similarBlocked;  // none: no memory of it, and a model that always asks
        bool storeGone;
        Choice choice;
        bool answered;
    };
    const Case cases[] = {
        {"offDeny", false, true, false, Choice::deny, false}, {"onDeny", true, true, false, Choice::deny, true},
        {"onAllow", true, false, false, Choice::allow, true}, {"onAsk", true, std::nullopt, false, Choice::ask, false},
        {"storeGone", true, true, true, Choice::deny, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutopilotFixture f(c.on);
        if (c.similarBlocked) {
            f.rememberSimilar(*c.similarBlocked);
        } else {
            auto undecided = tolva::AutopilotModel::fresh();
            undecided.denyThreshold = 2;
            undecided.allowThreshold = -1;
            ASSERT_TRUE(f.rules.database->setValue(undecided, Autopilot::modelKey));
            f.make();
        }
        if (c.storeGone) f.rules.store.reset();
        const auto verdict = f.decide(curlFlow("api.example.com"));
        EXPECT_EQ(verdict.decision.choice, c.choice);
        EXPECT_EQ(verdict.answer.has_value(), c.answered);
        EXPECT_EQ(f.autopilot->log().size(), c.answered ? 1u : 0u);
        if (!c.storeGone) {
            EXPECT_EQ(f.rules.stored().size(), c.answered ? 1u : 0u);
        }
    }
}

// The rule matches the name in lower case without its dot, or the address of a nameless flow;
// the log keeps the target as the flow named it, and the id the rule was stored under.
TEST(Autopilot, AnAutomaticAnswerStoresALastingRuleOfItsOwnGroupAndLogsIt) {
    struct Case {
        const char* name;
        std::optional<std::string> host;
        tolva::RemoteMatcher remote;
        std::string target;
    };
    const Case cases[] = {
        {"named", "API.Example.COM.", tolva::RemoteMatcher::host("api.example.com"), "API.Example.COM."},
        {"nameless", std::nullopt, tolva::RemoteMatcher::ip("93.184.216.34"), "93.184.216.34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutopilotFixture f;
        f.rememberSimilar(true);
        const auto verdict = f.decide(curlFlow(c.host));
        ASSERT_TRUE(verdict.answer);
        EXPECT_EQ(*verdict.answer,
                  (tolva::PromptAnswer{
                      .action = tolva::Action::deny, .lifetime = tolva::Lifetime::forever(), .scope = c.remote}));
        ASSERT_EQ(f.rules.stored().size(), 1u);
        const auto rule = f.rules.stored().front();
        EXPECT_EQ(rule.remote, c.remote);
        EXPECT_EQ(rule.group, "Autopilot");
        EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
        ASSERT_TRUE(rule.note);
        EXPECT_TRUE(rule.note->starts_with("Vigila Pilot: You blocked 2 similar connections before")) << *rule.note;
        const auto& entry = f.autopilot->log().front();
        EXPECT_EQ(entry.target, c.target);
        EXPECT_EQ(entry.ruleID, rule.id);
    }
}

TEST(Autopilot, TheLogKeepsTheNewest300) {
    AutopilotFixture f;
    f.rememberSimilar(true);
    std::vector<tolva::UUID> ids;
    for (int i = 0; i < 301; ++i) {
        f.decide(curlFlow("host" + std::to_string(i) + ".example"));
        ids.push_back(f.autopilot->log().front().id);
    }
    ASSERT_EQ(f.autopilot->log().size(), 300u);
    EXPECT_EQ(f.autopilot->log().front().id, ids.back());
    EXPECT_EQ(f.autopilot->log().back().id, ids[1]);
}

// A rule that cannot be stored still lets the answer go out; the user is told, and the entry has
// no rule to undo.
TEST(Autopilot, ARuleThatCannotBeStoredIsReportedAndLeavesNoRuleToUndo) {
    AutopilotFixture f;
    f.rules.store = std::make_unique<RuleStore>(RuleStore::Opened{}, RuleStore::Machine{}, f.rules.clock);
    f.setOn(true);
    f.make();
    f.rememberSimilar(true);
    const auto verdict = f.decide(curlFlow("api.example.com"));
    EXPECT_TRUE(verdict.answer);
    ASSERT_EQ(f.autopilot->log().size(), 1u);
    EXPECT_EQ(f.autopilot->log().front().ruleID, std::nullopt);
    EXPECT_NE(f.autopilot->status().find("couldn't save its rule"), std::string::npos) << f.autopilot->status();
}

TEST(Autopilot, TheNoteGivesTheConfidenceCutDownAndTheFirstThreeReasons) {
    using Reason = tolva::AutopilotDecision::Reason;
    const std::vector<Reason> four = {{"port:443", -0.5}, {"unsigned", 1.2}, {"night", 0.3}, {"bias", 0.1}};
    struct Case {
        const char* name;
        Choice choice;
        double pDeny;
        std::vector<Reason> reasons;
        std::string note;
    };
    const Case cases[] = {
        {"denyNearlySure", Choice::deny, 0.999, {}, "Vigila Pilot 99%: "},
        {"allow", Choice::allow, 0.0421, {}, "Vigila Pilot 95%: "},
        // 1 - 0.71 is 0.29000000000000004 or 0.28999999999999998 by rounding: both read 29.
        {"allowAtABinaryEdge", Choice::allow, 0.71, {}, "Vigila Pilot 29%: "},
        {"reasons", Choice::deny, 0.9, four,
         "Vigila Pilot 90%: " + tolva::AutopilotDecision{.reasons = four}.explanation()},
    };
    for (const auto& c : cases) {
        tolva::AutopilotDecision decision{.choice = c.choice, .pDeny = c.pDeny, .reasons = c.reasons, .habit = {}};
        EXPECT_EQ(Autopilot::ruleNote(decision), c.note) << c.name;
    }
}

// The same app already reached another host of the site, or this very address.
TEST(Autopilot, SeenBeforeGoesByTheAppAndTheSiteOrTheExactAddress) {
    AutopilotFixture f;
    f.connections.ingest({{.host = "cdn.example.co.uk", .ip = "198.51.100.1"}, {.ip = "203.0.113.9"}});
    struct Case {
        const char* name;
        std::optional<std::string> host;
        std::string ip;
        std::string app;
        bool seen;
    };
    const Case cases[] = {
        {"sameSite", "www.Example.co.uk.", "198.51.100.2", "curl", true},
        {"otherSiteUnderTheSameSuffix", "other.co.uk", "198.51.100.2", "curl", false},
        {"sameAddress", std::nullopt, "203.0.113.9", "curl", true},
        {"neighbouringAddress", std::nullopt, "203.0.113.10", "curl", false},
        {"otherApp", "www.example.co.uk", "198.51.100.2", "wget", false},
    };
    for (const auto& c : cases) {
        const auto flow = flowEvent({.app = c.app, .host = c.host, .ip = c.ip});
        EXPECT_EQ(f.autopilot->features(flow).seenBeforeForApp, c.seen) << c.name;
    }
}

TEST(Autopilot, FeaturesTakeTheLocationsOwnerAndCountryTheHourAndTheMode) {
    AutopilotFixture f(true, {{"142.250.74.66", tolva::GeoResult{.country = "DE", .asnOrg = "Google LLC"}}});
    f.rules.store->editFilterSettings(
        [](tolva::FilterSettings& s) { s.securityLevel = tolva::SecurityLevel::paranoid; });
    f.autopilot->setCurrentNetwork(
        [] { return tolva::NetworkContext{.id = "wifi-cafe", .kind = tolva::NetworkContext::Kind::open}; });
    auto flow = curlFlow(std::nullopt, "142.250.74.66");
    flow.timestamp = tolva::Date{1'700'000'000};  // 22:13 UTC
    const auto features = f.autopilot->features(flow);
    EXPECT_EQ(features.brand, "Google");
    EXPECT_EQ(features.country, "DE");
    EXPECT_EQ(features.hour, 22);
    EXPECT_EQ(features.mode, tolva::SecurityLevel::paranoid);
    EXPECT_EQ(features.network.id, "wifi-cafe");
}

// Five answers within a second: one write, two seconds after the fifth, of the model then.
TEST(Autopilot, AnswersAreLearnedRememberedAndSavedOnceAfterTheBurst) {
    AutopilotFixture f;
    for (int i = 0; i < 5; ++i) {
        f.autopilot->learn(curlFlow("tracker.example"), true, tolva::DecisionRecord::Source::prompt);
        f.rules.clock.advance(0.2);
    }
    EXPECT_EQ(f.autopilot->model().learnedExamples, 5);
    EXPECT_EQ(f.autopilot->rememberedDecisions(), 5);
    EXPECT_EQ(f.memory.records.back().source, tolva::DecisionRecord::Source::prompt);
    f.rules.clock.advance(1.7);  // 2.7 s after the first, 1.9 s after the fifth
    EXPECT_EQ(f.storedModel(), std::nullopt);
    f.rules.clock.advance(0.2);
    EXPECT_EQ(f.storedModel(), f.autopilot->model());
    f.rules.clock.advance(60);
    ASSERT_TRUE(f.storedModel());
    EXPECT_EQ(f.storedModel()->learnedExamples, 5);

    // A new run starts from the stored model.
    f.make();
    EXPECT_EQ(f.autopilot->model().learnedExamples, 5);
}

// The user's disabled rule for the same destination lent the automatic rule its id: undo
// deletes the rule stored under that id, teaches the opposite three times and drops the entry.
TEST(Autopilot, UndoDeletesTheRuleByItsStoredIdAndTeachesTheOppositeThreeTimes) {
    AutopilotFixture f;
    auto own = hostRule("api.example.com", 1'700'000'000, tolva::Action::allow);
    own.app = curlFlow(std::nullopt).app;
    own.enabled = false;
    ASSERT_TRUE(f.rules.store->upsert(own));
    f.rememberSimilar(true);
    f.decide(curlFlow("api.example.com"));
    ASSERT_EQ(f.rules.stored().size(), 1u);
    const auto entry = f.autopilot->log().front();
    EXPECT_EQ(entry.ruleID, own.id);

    f.autopilot->undo(entry);
    EXPECT_TRUE(f.rules.stored().empty());
    EXPECT_TRUE(f.autopilot->log().empty());
    EXPECT_EQ(f.autopilot->model().learnedExamples, 3);
    ASSERT_EQ(f.memory.records.size(), 1u);
    EXPECT_FALSE(f.memory.records[0].blocked);
    EXPECT_EQ(f.memory.records[0].source, tolva::DecisionRecord::Source::undo);
    EXPECT_EQ(f.memory.records[0].weight, 3);

    // Its rule already gone: undo still teaches.
    f.decide(curlFlow("api.example.com"));
    const auto second = f.autopilot->log().front();
    f.rules.store->deleteRules({*second.ruleID});
    f.autopilot->undo(second);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 6);
}

// Reset forgets everything learned but the log, which can still be undone from the default.
TEST(Autopilot, ResetStartsOverAndKeepsTheLog) {
    AutopilotFixture f;
    f.rememberSimilar(true);
    f.decide(curlFlow("api.example.com"));
    f.autopilot->learn(curlFlow("ads.example"), true, tolva::DecisionRecord::Source::prompt);
    f.rules.clock.advance(3);
    ASSERT_EQ(f.storedModel()->learnedExamples, 1);

    f.autopilot->reset();
    EXPECT_EQ(f.autopilot->model(), tolva::AutopilotModel::fresh());
    EXPECT_TRUE(f.autopilot->habits().empty());
    EXPECT_EQ(f.autopilot->rememberedDecisions(), 0);
    EXPECT_TRUE(f.memory.records.empty());
    EXPECT_EQ(f.autopilot->log().size(), 1u);
    f.rules.clock.advance(2);
    EXPECT_EQ(f.storedModel(), tolva::AutopilotModel::fresh());

    f.autopilot->undo(f.autopilot->log().front());
    EXPECT_EQ(f.autopilot->model().learnedExamples, 3);
}

// A refresh under way when the user resets publishes the old count late; the memory's own
// figures, read once it has forgotten, stand last.
TEST(Autopilot, AfterAResetTheFiguresOfTheEmptiedMemoryStandLast) {
    AutopilotFixture f;
    f.autopilot->learn(curlFlow("ads.example"), true, tolva::DecisionRecord::Source::prompt);
    f.memory.holdCompletions = true;
    f.autopilot->learn(curlFlow("ads.example"), true, tolva::DecisionRecord::Source::prompt);
    f.autopilot->reset();
    EXPECT_EQ(f.autopilot->rememberedDecisions(), 0);
    f.memory.releaseHeld();
    EXPECT_EQ(f.autopilot->rememberedDecisions(), 0);
    EXPECT_TRUE(f.autopilot->habits().empty());
}

// What was learned before is never written over because this run could not read it; only the
// user's reset replaces it.
TEST(Autopilot, AnUnreadableStoredModelIsKeptUntilTheUserResets) {
    AutopilotFixture f;
    // Another record where the model belongs: it does not read as a model.
    const AppSettings misplaced{.autopilot = true};
    ASSERT_TRUE(f.rules.database->setValue(misplaced, Autopilot::modelKey));
    f.make();
    EXPECT_EQ(f.autopilot->model(), tolva::AutopilotModel::fresh());
    f.autopilot->learn(curlFlow("ads.example"), true, tolva::DecisionRecord::Source::prompt);
    f.rules.clock.advance(60);
    EXPECT_EQ(*f.rules.database->value<AppSettings>(Autopilot::modelKey), misplaced);

    f.autopilot->reset();
    f.rules.clock.advance(2);
    EXPECT_EQ(f.storedModel(), tolva::AutopilotModel::fresh());
}

TEST(Autopilot, WithoutAMemoryItLearnsButRemembersNothing) {
    AutopilotFixture f;
    f.autopilot = std::make_unique<Autopilot>(Autopilot::Services{f.rules.store.get(), &f.connections.store, nullptr},
                                              f.rules.clock);
    f.autopilot->learn(curlFlow("ads.example"), false, tolva::DecisionRecord::Source::suggestion);
    f.autopilot->learn(curlFlow("ads.example"), false, tolva::DecisionRecord::Source::suggestion);
    EXPECT_EQ(f.autopilot->model().learnedExamples, 2);
    EXPECT_EQ(f.autopilot->rememberedDecisions(), 0);
}

}  // namespace
}  // namespace sentora
