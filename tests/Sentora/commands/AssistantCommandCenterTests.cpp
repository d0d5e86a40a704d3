/*
 * Takes orders in plain words through the assistant's desk on a real model and checks what each
 * one changes. A submitted order becomes a pending plan or leaves a message, and its changes reach
 * the rules and settings only on apply. Orders that can't be read locally go to a scripted engine,
 * whose replies must be set before submit because it answers within that call unless told to hold
 * them. The services share one journal of calls, so tests note its length before a step and count
 * only the entries added after it.
 */
#include <gtest/gtest.h>

#include "assistant/CommandCenter.h"
#include "commands/AssistantCommandCenter.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using tolva::FilterSettings;
using tolva::Shield;

// A model over a database file of its own, with the real command centre and a scripted engine.
struct DeskFixture : ModelFixture {
    // The folder member is built before this body runs, so the path is ready. The database must be
    // in the services before make() builds the model over them.
    DeskFixture() {
        services.database = RuleStore::Opened::at(folder / "tolva.sqlite").database;
        make();
    }
    CommandCenter& desk() { return model->commands(); }
    FakeAIEngine& ai() { return *services.ai; }
    // Connections of an app, so the desk knows it.
    void sawApp(const std::string& path, const std::string& host) {
        // The address and port are the same for every call, so apps seen this way differ only by
        // path and host.
        tolva::FlowEvent event;
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = scheduler.now();
        event.app.path = path;
        event.remoteIP = "203.0.113.10";
        event.remoteHost = host;
        event.remotePort = 443;
        model->connections().ingest(std::vector{event});
    }
    // Without a pending plan this records a failure and returns an empty plan, so the caller's
    // checks go on without dereferencing nothing. The reference points at the desk's own pending
    // plan: copy it if it is needed after apply(), which clears that plan.
    const CommandCenter::Plan& plan() {
        static const CommandCenter::Plan none;
        EXPECT_TRUE(desk().pending()) << desk().message().value_or("(no message)");
        return desk().pending() ? *desk().pending() : none;
    }
    // Goes by the group name, so rules a test stored itself are left out. The copies keep the
    // store's order.
    std::vector<tolva::Rule> assistantRules() const {
        std::vector<tolva::Rule> rules;
        for (const auto& rule : model->rules().rules()) {
            if (rule.group == "Assistant") rules.push_back(rule);
        }
        return rules;
    }
    // An order only the model reads, read as `reply` says, and applied.
    void applyReply(const std::string& reply) {
        // The engine has to be ready before submit, or the order is refused at once. Assigning the
        // list also drops replies left from an earlier call.
        ai().setReady(true);
        ai().replies = {reply};
        desk().submit("make everything calm and quiet please");
        // A failed assertion here leaves only this helper, not the calling test, whose later
        // checks still run.
        ASSERT_TRUE(desk().pending()) << desk().message().value_or("(no message)");
        desk().apply();
    }
    tolva::testing::TemporaryFolder folder;
};

TEST(AssistantCommandCenter, AnOrderOfBlanksChangesNothing) {
    DeskFixture fixture;
    // Slack was never seen here, so the test doesn't presume a plan or a refusal: it copies both
    // and expects neither to move.
    fixture.desk().submit("block Slack");
    const auto pending = fixture.desk().pending();
    const auto message = fixture.desk().message();
    fixture.desk().submit("   \n");
    EXPECT_EQ(fixture.desk().pending(), pending);
    EXPECT_EQ(fixture.desk().message(), message);
    EXPECT_FALSE(fixture.desk().thinking());
}

TEST(AssistantCommandCenter, ReadsATimedOrderWithoutItsTimeAndKeepsTheWholeOrder) {
    DeskFixture fixture;
    fixture.sawApp("/usr/lib/slack/slack", "app.slack.com");
    // The blanks around the order are trimmed from the stored request, but "at night" stays in it
    // although it is read as the schedule.
    fixture.desk().submit("  block Slack at night ");
    const auto& plan = fixture.plan();
    EXPECT_EQ(plan.request, "block Slack at night");
    // An empty list would let the loop below pass without checking a rule.
    ASSERT_FALSE(plan.addRules.empty());
    for (const auto& rule : plan.addRules) EXPECT_EQ(rule.schedule, tolva::RuleSchedule::night);
    EXPECT_FALSE(plan.usedAI);
    EXPECT_TRUE(fixture.assistantRules().empty());  // nothing before Apply
}

TEST(AssistantCommandCenter, AsksTheModelOnlyWhenItIsReadyAndTheLocalReadingFailed) {
    DeskFixture fixture;
    // Not ready: the refusal at once, nothing asked.
    fixture.desk().submit("make everything calm and quiet please");
    EXPECT_EQ(fixture.desk().message(), AssistantCommandCenter::notUnderstoodText());
    EXPECT_EQ(std::ranges::count(fixture.services.journal, std::string("ai.ask")), 0);

    fixture.ai().setReady(true);
    // Replies are used in turn, one for each order. The first wraps its JSON in other words and
    // must still be read; the second holds none and must end in a message.
    fixture.ai().replies = {R"(Sure: {"type":"kill_switch","value":"on"})", "no JSON here"};
    fixture.desk().submit("make everything calm and quiet please");
    EXPECT_EQ(fixture.plan().summary, "Turn on the kill switch");
    EXPECT_TRUE(fixture.plan().usedAI);
    EXPECT_EQ(fixture.ai().prompts.back(), "make everything calm and quiet please");
    fixture.desk().submit("make everything calm and quiet please");
    EXPECT_EQ(fixture.desk().message(), AssistantCommandCenter::modelGaveNothingText());
    EXPECT_FALSE(fixture.desk().thinking());

    // A local refusal stands when the model gives nothing, and gives way when it names something.
    fixture.ai().replies = {std::nullopt, R"({"type":"rule","action":"block","target":"roblox.com"})"};
    // The missing reply goes to the first of the two identical orders, the rule to the second, so
    // only the model's reply differs between them.
    fixture.desk().submit("block the flurbnax app");
    EXPECT_FALSE(fixture.desk().pending());
    ASSERT_TRUE(fixture.desk().message());
    fixture.desk().submit("block the flurbnax app");
    EXPECT_TRUE(fixture.desk().pending());
}

TEST(AssistantCommandCenter, AnOrderFinishingAfterANewerOneIsDropped) {
    DeskFixture fixture;
    fixture.ai().setReady(true);
    fixture.ai().holdReplies = true;
    fixture.ai().replies = {R"({"type":"kill_switch","value":"on"})"};
    fixture.desk().submit("make everything calm and quiet please");
    EXPECT_TRUE(fixture.desk().thinking());
    // This order is read locally and finishes while the first reply is still held, so thinking
    // ends here and not when that reply arrives.
    fixture.desk().submit("go in paranoid mode");
    EXPECT_EQ(fixture.plan().security, tolva::SecurityLevel::paranoid);
    EXPECT_FALSE(fixture.desk().thinking());
    // The late reply would turn on the kill switch. The plan must keep the paranoid level and gain
    // no kill switch from it.
    fixture.ai().releaseReplies();
    EXPECT_EQ(fixture.plan().security, tolva::SecurityLevel::paranoid);
    EXPECT_FALSE(fixture.plan().killSwitch);
}

TEST(AssistantCommandCenter, ApplyingARulePlanRemovesFirstThenAddsThenRemembers) {
    DeskFixture fixture;
    fixture.sawApp("/opt/flurbnax/flurbnax", "api.flurbnax.example");
    auto& rules = fixture.model->rules();
    tolva::Rule opposite;
    opposite.id = tolva::UUID::random();
    // The rule names the app by the same path as the connection seen above, which is how the plan
    // finds it as the opposite to remove.
    opposite.app =
        tolva::AppIdentity{.signingID = std::nullopt, .teamID = std::nullopt, .path = "/opt/flurbnax/flurbnax"};
    opposite.action = tolva::Action::deny;
    ASSERT_TRUE(rules.upsert(opposite));
    fixture.desk().submit("allow flurbnax");
    // A copy, because the plan is compared with the outcome after apply() has cleared the pending
    // one.
    const auto plan = fixture.plan();
    ASSERT_EQ(plan.removeRuleIDs, (std::vector{opposite.id}));

    const auto mark = fixture.services.journal.size();
    fixture.desk().apply();
    const auto after = fixture.journalSince(mark);
    // One send for the removal and one for each added rule: a plan that adds two rules gives three
    // entries.
    EXPECT_EQ(std::ranges::count_if(after, [](const std::string& e) { return e.starts_with("link.rules"); }),
              static_cast<long>(1 + plan.addRules.size()));
    EXPECT_EQ(rules.rule(opposite.id), nullptr);
    const auto added = fixture.assistantRules();
    ASSERT_EQ(added.size(), plan.addRules.size());
    ASSERT_FALSE(fixture.model->preferences().empty());
    const auto& preference = fixture.model->preferences().front();
    EXPECT_EQ(preference.text, "allow flurbnax");
    EXPECT_EQ(preference.summary, plan.summary);
    std::vector<tolva::UUID> ids;
    for (const auto& rule : added) ids.push_back(rule.id);
    // The remembered ids must match the stored rules in order too, not just as a set.
    EXPECT_EQ(preference.ruleIDs, ids);
    EXPECT_EQ(fixture.desk().history(), (std::vector<std::string>{"allow flurbnax"}));
    EXPECT_EQ(fixture.desk().message(), "Done: " + plan.summary);
    EXPECT_FALSE(fixture.desk().pending());

    // A second apply has nothing to carry out.
    const auto before = fixture.services.journal.size();
    fixture.desk().apply();
    EXPECT_EQ(fixture.services.journal.size(), before);
    EXPECT_EQ(fixture.desk().history().size(), 1u);
}

// The modes run on one model, so each starts from the settings the last one left: silentAllow has
// to switch off the autopilot that the first reply switched on.
TEST(AssistantCommandCenter, ModesSetTheAutopilotAndHowConnectionsAreAnswered) {
    DeskFixture fixture;
    auto& rules = fixture.model->rules();
    fixture.applyReply(R"({"type":"mode","value":"autopilot"})");
    EXPECT_TRUE(rules.appSettings().autopilot);
    EXPECT_TRUE(rules.filterSettings().promptsEnabled);
    fixture.applyReply(R"({"type":"mode","value":"silentAllow"})");
    EXPECT_FALSE(rules.appSettings().autopilot);
    EXPECT_FALSE(rules.filterSettings().promptsEnabled);
    EXPECT_TRUE(rules.filterSettings().defaultAllow);
    fixture.applyReply(R"({"type":"mode","value":"alert"})");
    EXPECT_TRUE(rules.filterSettings().promptsEnabled);
    EXPECT_TRUE(rules.filterSettings().defaultAllow);
    fixture.applyReply(R"({"type":"mode","value":"silentDeny"})");
    EXPECT_FALSE(rules.filterSettings().defaultAllow);
    EXPECT_EQ(fixture.desk().message(), "Done: Use Silent – deny mode");
}

TEST(AssistantCommandCenter, ALevelIsStoredAndSentAndOnlyWhatWasDoneIsCalledDone) {
    DeskFixture fixture;
    auto& rules = fixture.model->rules();
    fixture.desk().submit("go in paranoid mode");
    const auto settings = rules.filterSettings();
    const auto mark = fixture.services.journal.size();
    fixture.desk().apply();
    // Comparing the whole settings with one field changed also catches an apply that touches any
    // other field.
    auto expected = settings;
    expected.securityLevel = tolva::SecurityLevel::paranoid;
    EXPECT_EQ(rules.filterSettings(), expected);
    EXPECT_EQ(std::ranges::count(fixture.journalSince(mark), std::string("link.settings")), 1);
    EXPECT_EQ(fixture.desk().history().front(), "go in paranoid mode");
    EXPECT_EQ(fixture.desk().message(), "Done: Switch to " + tolva::title(tolva::SecurityLevel::paranoid) + " mode");

    // With protection off the kill switch refuses, and the message says so.
    rules.editAppSettings([](AppSettings& app) { app.firewallEnabled = false; });
    fixture.desk().submit("turn on the kill switch");
    // The order still gives a plan while protection is off; the refusal comes only at apply.
    ASSERT_EQ(fixture.plan().killSwitch, true);
    fixture.desk().apply();
    EXPECT_FALSE(rules.filterSettings().killSwitch);
    ASSERT_TRUE(fixture.desk().message());
    EXPECT_FALSE(fixture.desk().message()->starts_with("Done")) << *fixture.desk().message();
}

TEST(AssistantCommandCenter, ShieldPlansSwitchTheShieldsInTheFilterSettingsAndRememberNothing) {
    DeskFixture fixture;
    auto& rules = fixture.model->rules();
    fixture.applyReply(R"({"type":"shield","action":"block","value":"gambling"})");
    EXPECT_EQ(rules.filterSettings().shields, (std::vector{Shield::gambling}));
    EXPECT_EQ(fixture.desk().message(), "Done: Turn on Gambling Shield");
    EXPECT_TRUE(fixture.model->preferences().empty());

    fixture.applyReply(R"({"type":"child_safety","value":"on"})");
    // Gambling was switched on first yet stands second, so the list doesn't follow the order of
    // switching. The comparison depends on order, and gambling must not appear twice.
    EXPECT_EQ(rules.filterSettings().shields,
              (std::vector{Shield::nsfw, Shield::gambling, Shield::drugs, Shield::gaming}));
    EXPECT_TRUE(rules.filterSettings().safariOnly);
    fixture.applyReply(R"({"type":"shield","action":"allow","value":"gambling"})");
    // Allowing one shield takes out that one alone and leaves the others that child safety turned
    // on.
    EXPECT_EQ(rules.filterSettings().shields, (std::vector{Shield::nsfw, Shield::drugs, Shield::gaming}));
    fixture.applyReply(R"({"type":"safari_only","value":"off"})");
    EXPECT_FALSE(rules.filterSettings().safariOnly);
    EXPECT_TRUE(fixture.desk().message()->starts_with("Done: ")) << *fixture.desk().message();
}

}  // namespace
}  // namespace sentora
