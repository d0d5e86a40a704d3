/*
 * Feeds made-up flow events to an agent watch that stands on a real rule store, its database and a
 * clock the tests move. Traffic of a recognised agent builds a baseline of known destinations, and
 * after the learning period a destination outside it becomes a flag. A flag can be explained by
 * the assistant, approved into the baseline or turned into a deny rule. Known destinations travel
 * through the rule store into the filter settings, and the journal shared by the fakes shows how
 * often that happened and whether the assistant was asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "agents/AgentFlagCopy.h"
#include "autopilot/AgentWatch.h"
#include "connections/StoreFixture.h"
#include "database/TolvaDatabase.h"
#include "rules/RuleStoreFixture.h"
#include "security/SecurityPolicy.h"
#include "support/Fakes.h"

namespace sentora {
namespace {

constexpr double learning = tolva::AgentBaseline::learningPeriod;
// The id that marks a denial as made by the agent guard. Blocked events carrying it become flags;
// a blocked event without it does not.
const tolva::UUID guardRule = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::agentNewDestination);

// The watch over a real rule store on a manual clock; an agent is recognised by its program
// ("crush", "opencode") or, for process 700, by its parent 600, which is crush.
struct WatchFixture {
    // The order of the members matters: the assistant writes into the journal of the rules, and
    // the watch points to the store and the assistant, so the watch is destroyed first.
    RuleStoreFixture rules;
    FakeAIEngine ai{rules.journal};
    std::unique_ptr<AgentWatch> watch;

    // The store has to exist before its address is handed to the watch.
    WatchFixture() {
        rules.make();
        make();
    }
    // Also plays a restart: calling it again puts a new watch over the same store, database and
    // clock. The new watch is built before the old one is destroyed, so it can load only what was
    // stored by then.
    void make() {
        auto lookups = FakeAgentWatch::noProcessTree();
        lookups.parent = [](std::int32_t pid) -> std::optional<tolva::AgentProcessResolver::ProcessLink> {
            // Process 700 is curl with parent 600, and 600 is crush. A pid outside these two has
            // no known link, so events with the default pid 100 are judged by their own program
            // name.
            if (pid == 700) return tolva::AgentProcessResolver::ProcessLink{"/usr/bin/curl", 600};
            if (pid == 600) return tolva::AgentProcessResolver::ProcessLink{"/usr/local/bin/crush", 1};
            return std::nullopt;
        };
        watch = std::make_unique<AgentWatch>(AgentWatch::Services{rules.store.get(), &ai}, rules.clock, lookups);
    }
    // Delivers the events as one batch, in the given order, with the same pid on each.
    void observe(std::vector<EventSpec> specs, std::int32_t pid = 100) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) {
            batch.push_back(flowEvent(spec));
            batch.back().pid = pid;
        }
        watch->observe(batch);
    }
    // Crush past its learning period, knowing one.example.
    void learned() {
        // The first event starts the baseline, so advancing by the full period from here ends the
        // learning exactly.
        observe({{.app = "crush", .host = "api.one.example", .out = 10}});
        rules.clock.advance(learning);
    }
    // Counts journal entries equal to the given text, such as "link.settings" for settings sent to
    // the filter or "ai.ask" for a question to the assistant.
    std::size_t count(const std::string& entry) const {
        return static_cast<std::size_t>(std::ranges::count(rules.journal, entry));
    }
    const tolva::FilterSettings& filter() const { return rules.store->filterSettings(); }
};

TEST(AgentWatch, AnAgentLearnsForThreeDaysThenANewDestinationIsFlagged) {
    WatchFixture f;
    f.observe({{.app = "crush", .host = "api.one.example", .out = 1000}});
    EXPECT_EQ(f.watch->detectedAgents().at("crush").name, "Crush");
    EXPECT_EQ(f.watch->learningProgress().at("crush"), 0);
    EXPECT_TRUE(f.watch->flags().empty());
    // Destinations are kept by site and not by host: api.one.example is filed under one.example.
    EXPECT_EQ(f.watch->baselines().at("crush").destinations.at("one.example").bytesOut, 1000);

    f.rules.clock.advance(learning);
    // Two events, one flag, because one.example is already known. The signal carries the
    // lower-case site two.example, while the flag keeps the host as it was written.
    f.observe({{.app = "crush", .host = "Cdn.Two.Example", .out = 2000}, {.app = "crush", .host = "api.one.example"}});
    ASSERT_EQ(f.watch->flags().size(), 1u);
    const auto& flag = f.watch->flags().front();
    EXPECT_EQ(flag.signal, tolva::AgentSignal::newDestination("two.example"));
    EXPECT_EQ(flag.destination, "Cdn.Two.Example");
    EXPECT_EQ(flag.bytesSent, 2000);
    // The agent connected by itself, so no separate program is named.
    EXPECT_EQ(flag.processName, std::nullopt);
    EXPECT_FALSE(flag.blocked);
    EXPECT_EQ(f.watch->learningProgress().at("crush"), 1);
}

// A count below the last is a new start; a close forgets the flow.
TEST(AgentWatch, EachFlowCountsOnlyWhatItSentSinceItsLastEvent) {
    WatchFixture f;
    const auto flow = tolva::UUID::random();
    // The counts are running totals of one flow. 500 is new; 300 is below 500 and adds 0 but
    // becomes the new starting point; 800 adds 500; the close at 900 adds 100. The flow is then
    // forgotten, so 50 counts in full, and the sum is 1150.
    f.observe(
        {{.flow = flow, .app = "crush", .host = "api.one.example", .out = 500},
         {.kind = tolva::FlowEvent::Kind::stats, .flow = flow, .app = "crush", .host = "api.one.example", .out = 300},
         {.kind = tolva::FlowEvent::Kind::stats, .flow = flow, .app = "crush", .host = "api.one.example", .out = 800},
         {.kind = tolva::FlowEvent::Kind::closed, .flow = flow, .app = "crush", .host = "api.one.example", .out = 900},
         {.kind = tolva::FlowEvent::Kind::stats, .flow = flow, .app = "crush", .host = "api.one.example", .out = 50}});
    EXPECT_EQ(f.watch->baselines().at("crush").destinations.at("one.example").bytesOut, 500 + 0 + 500 + 100 + 50);
    EXPECT_EQ(f.watch->flowsFollowed(), 1u);  // the report after the close began it again
}

// A flow whose close never came is forgotten after an hour: its next event counts from zero.
TEST(AgentWatch, AFlowNeverClosedIsForgottenAfterAnHour) {
    WatchFixture f;
    const auto flow = tolva::UUID::random();
    f.observe({{.flow = flow, .app = "crush", .host = "api.one.example", .out = 500}});
    // A minute past the lifetime. Had the flow still been remembered, its 600 would add just 100
    // to the earlier 500; forgotten, it adds all 600.
    f.rules.clock.advance(AgentWatch::flowByteLifetime + 60);
    f.observe({{.app = "crush", .host = "api.one.example", .out = 7}});
    f.observe(
        {{.kind = tolva::FlowEvent::Kind::stats, .flow = flow, .app = "crush", .host = "api.one.example", .out = 600}});
    EXPECT_EQ(f.watch->baselines().at("crush").destinations.at("one.example").bytesOut, 500 + 7 + 600);
}

TEST(AgentWatch, OnlyOutgoingLetThroughNamedTrafficIsLearned) {
    struct Case {
        const char* name;
        EventSpec spec;
    };
    // Each case breaks one condition for learning. An ignored event leaves no trace at all: no
    // baseline, no flag and no byte count kept for its flow.
    const Case cases[] = {
        {"inbound", {.app = "crush", .host = "a.example", .direction = tolva::Direction::inbound}},
        {"denied", {.app = "crush", .host = "a.example", .verdict = tolva::Action::deny}},
        {"blockedByARule", {.kind = tolva::FlowEvent::Kind::blocked, .app = "crush", .host = "a.example"}},
        {"nameLookup", {.app = "crush", .host = "a.example", .port = 53}},
        {"nameless", {.app = "crush"}},
        {"notAnAgent", {.app = "curl", .host = "a.example"}},
    };
    for (const auto& c : cases) {
        // A new watch for each case, so that one case cannot hide what another left behind.
        WatchFixture f;
        f.observe({c.spec});
        EXPECT_TRUE(f.watch->baselines().empty()) << c.name;
        EXPECT_TRUE(f.watch->flags().empty()) << c.name;
        EXPECT_EQ(f.watch->flowsFollowed(), 0u) << c.name;
    }
}

TEST(AgentWatch, ASpikeToANewDestinationGivesTwoFlagsTheSpikeFirst) {
    WatchFixture f;
    f.learned();
    // Process 700 is curl, but its parent is crush, so the upload is put down to crush. The same
    // event is both unusually large and bound for an unknown site, hence two flags.
    f.observe({{.app = "curl", .host = "upload.example", .out = 30'000'000}}, 700);
    ASSERT_EQ(f.watch->flags().size(), 2u);
    EXPECT_EQ(f.watch->flags()[0].signal.kind(), tolva::AgentSignal::Kind::uploadSpike);
    EXPECT_EQ(f.watch->flags()[1].signal, tolva::AgentSignal::newDestination("upload.example"));
    // Found through its parent: the connecting program is named.
    EXPECT_EQ(f.watch->flags()[0].processName, "curl");
}

TEST(AgentWatch, TheFlagListKeepsTheNewest100) {
    WatchFixture f;
    f.learned();
    // Each name is a site of its own, so each event gives a flag. The 101st, host100, goes in at
    // the front and pushes host0 out at the back.
    for (int i = 0; i < 101; ++i) f.observe({{.app = "crush", .host = "host" + std::to_string(i) + ".example"}});
    ASSERT_EQ(f.watch->flags().size(), 100u);
    EXPECT_EQ(f.watch->flags().front().destination, "host100.example");
    EXPECT_EQ(f.watch->flags().back().destination, "host1.example");
}

// One blocked flag per agent and destination key while it is listed.
TEST(AgentWatch, AgentModeDenialsBecomeOneBlockedFlagPerAgentAndSite) {
    WatchFixture f;
    const auto blocked = [](std::string app, std::optional<std::string> host, std::string ip = "198.51.100.7") {
        return EventSpec{.kind = tolva::FlowEvent::Kind::blocked,
                         .app = std::move(app),
                         .host = std::move(host),
                         .ip = std::move(ip),
                         .rule = guardRule};
    };
    // Four denials give three flags. The two crush hosts share the site evil.example, opencode
    // gets its own flag for the same site, and the denial without a host goes by its address. The
    // newest is in front, so the address comes first.
    f.observe({blocked("crush", "www.evil.example"), blocked("crush", "api.evil.example"),
               blocked("opencode", "api.evil.example"), blocked("crush", std::nullopt, "203.0.113.5")});
    ASSERT_EQ(f.watch->flags().size(), 3u);
    EXPECT_EQ(f.watch->flags()[0].destination, "203.0.113.5");
    EXPECT_EQ(f.watch->flags()[1].agent.id, "opencode");
    for (const auto& flag : f.watch->flags()) {
        EXPECT_TRUE(flag.blocked);
        EXPECT_EQ(flag.bytesSent, 0);
    }
    // Denials teach nothing.
    EXPECT_TRUE(f.watch->baselines().empty());
}

TEST(AgentWatch, LearningProgressIsTheShareOfThePeriodBehindTheAgent) {
    // A baseline that starts 100 seconds in the future, as after a clock set back, gives 0 and not
    // a negative share. Past the end of the period the share stays at 1.
    const std::pair<double, double> cases[] = {{-100, 0}, {learning / 2, 0.5}, {learning + 50, 1}};
    for (const auto& [elapsed, progress] : cases) {
        WatchFixture f;
        tolva::AgentBaselines stored{
            {"crush", tolva::AgentBaseline("crush", f.rules.clock.now().addingSeconds(-elapsed))}};
        // The baseline must be stored before the new watch is made, which then continues from it
        // instead of starting to learn anew.
        ASSERT_TRUE(f.rules.database->setValue(stored, AgentWatch::baselinesKey));
        f.make();
        f.observe({{.app = "crush", .host = "api.one.example"}});
        EXPECT_DOUBLE_EQ(f.watch->learningProgress().at("crush"), progress) << elapsed;
    }
}

// The filter hears of the lists once they exist, at most once in ten seconds, and not at all
// when they are what it has.
TEST(AgentWatch, TheKnownListsReachTheFilterThrottledAndOnlyWhenChanged) {
    WatchFixture f;
    f.learned();
    for (int i = 0; i < 5; ++i) {
        f.observe({{.app = "crush", .host = "api.one.example"}});
        f.rules.clock.advance(1);
    }
    // The loop has used 5 seconds since the first of its events, so this stops 0.1 short of the
    // interval. The next 0.1 completes it: the wait runs from the first event, and the later ones
    // do not restart it.
    f.rules.clock.advance(AgentWatch::pushInterval - 5.1);
    EXPECT_EQ(f.count("link.settings"), 0u);
    f.rules.clock.advance(0.1);
    EXPECT_EQ(f.filter().agentBaselines, (std::map<std::string, std::vector<std::string>>{{"crush", {"one.example"}}}));
    EXPECT_EQ(f.count("link.settings"), 1u);

    // Many changes that leave the list as it is: nothing goes out.
    for (int i = 0; i < 5; ++i) f.observe({{.app = "crush", .host = "api.one.example"}});
    f.rules.clock.advance(30);
    EXPECT_EQ(f.count("link.settings"), 1u);

    // A new run over the same stored lists sends nothing.
    f.make();
    f.rules.clock.advance(30);
    EXPECT_EQ(f.count("link.settings"), 1u);
    // What is stored equals what the running watch holds, byte counts included.
    EXPECT_EQ(f.rules.database->value<tolva::AgentBaselines>(AgentWatch::baselinesKey)->value().at("crush"),
              f.watch->baselines().at("crush"));
}

TEST(AgentWatch, UnreadableStoredBaselinesAreNeitherWrittenOverNorPushed) {
    WatchFixture f;
    // Another record where the baselines belong: it does not read as baselines.
    const AppSettings misplaced{.autopilot = true};
    ASSERT_TRUE(f.rules.database->setValue(misplaced, AgentWatch::baselinesKey));
    f.make();
    // The watch goes on working from memory: it learns, and it flags new.example. It neither saves
    // over the record it could not read nor sends the filter a list built without it.
    f.learned();
    f.observe({{.app = "crush", .host = "new.example"}});
    f.rules.clock.advance(60);
    // Reading the record back as settings shows that it is still the one put there.
    EXPECT_EQ(*f.rules.database->value<AppSettings>(AgentWatch::baselinesKey), misplaced);
    EXPECT_EQ(f.count("link.settings"), 0u);
    EXPECT_EQ(f.watch->flags().size(), 1u);
}

// A reply is kept only when short, present and free of judgement; markdown bold is dropped.
TEST(AgentWatch, FlagsAreExplainedWhenTheAssistantIsReadyAndTheReplyPasses) {
    // Each pair is a reply and what is kept of it. The others fail for length, for being blank,
    // for the judging word unsafe and for being absent.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"Crush sent a file to **new.example** for the first time.",
         "Crush sent a file to new.example for the first time."},
        {std::string(301, 'a'), std::nullopt},
        {"  ", std::nullopt},
        {"This looks unsafe to me.", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [reply, kept] : cases) {
        WatchFixture f;
        f.ai.ready = true;
        // Set before the flag is raised, because the watch asks for the explanation on its own
        // when the flag appears.
        f.ai.replies = {reply};
        f.learned();
        f.observe({{.app = "crush", .host = "new.example"}});
        // The flag stays whatever becomes of its explanation.
        ASSERT_EQ(f.watch->flags().size(), 1u);
        const auto& explanations = f.watch->explanations();
        const auto found = explanations.find(f.watch->flags().front().id);
        EXPECT_EQ(found == explanations.end() ? std::nullopt : std::optional(found->second), kept);
        // The question names the destination, so the assistant is told which one the flag is
        // about.
        EXPECT_NE(f.ai.prompts.at(0).find("Destination: new.example"), std::string::npos);
    }
    WatchFixture notReady;
    notReady.learned();
    notReady.observe({{.app = "crush", .host = "new.example"}});
    EXPECT_EQ(notReady.count("ai.ask"), 0u);
}

TEST(AgentWatch, ApprovingTeachesTheBaselineAndTellsTheFilterAtOnce) {
    WatchFixture f;
    f.learned();
    const EventSpec denied{
        .kind = tolva::FlowEvent::Kind::blocked, .app = "crush", .host = "www.new.example", .rule = guardRule};
    // One batch gives crush two flags for the site new.example: one for traffic let through and
    // one for a denial. Opencode's flag comes later, so it stands in front and the oldest is at
    // index 2.
    f.observe({{.app = "crush", .host = "api.new.example"}, denied});
    f.observe({{.kind = tolva::FlowEvent::Kind::blocked, .app = "opencode", .host = "new.example", .rule = guardRule}});
    ASSERT_EQ(f.watch->flags().size(), 3u);
    // A copy, since approving takes the flag out of the list.
    const auto fresh = f.watch->flags()[2];
    ASSERT_FALSE(fresh.blocked);

    f.watch->approve(fresh);
    // Approval goes by agent and site. Both crush flags for new.example disappear, while
    // opencode's flag for the same site stays.
    ASSERT_EQ(f.watch->flags().size(), 1u);
    EXPECT_EQ(f.watch->flags()[0].agent.id, "opencode");
    EXPECT_TRUE(f.watch->baselines().at("crush").destinations.at("new.example").approved);
    // The clock has not moved since the approval, so this list did not wait for the push interval.
    EXPECT_EQ(f.filter().agentBaselines.at("crush"), (std::vector<std::string>{"new.example", "one.example"}));

    // An agent with no baseline starts learning: no list yet.
    f.watch->approve(f.watch->flags()[0]);
    // Approval creates the missing baseline, but a learning agent has no list for the filter, so
    // the guard is not given a list holding one single site.
    EXPECT_TRUE(f.watch->baselines().at("opencode").isLearning(f.rules.clock.now()));
    EXPECT_FALSE(f.filter().agentBaselines.contains("opencode"));
}

TEST(AgentWatch, BlockingDeniesTheAddressOrTheWholeWebsiteToEveryApp) {
    // The whole website is the part a site owner registers: co.uk and com.cn are shared endings,
    // so api.Evil.co.uk becomes evil.co.uk and not co.uk. A name without a dot is matched as a
    // host, and an IPv4 or IPv6 address as itself.
    const std::pair<const char*, tolva::RemoteMatcher> cases[] = {
        {"api.Evil.co.uk", tolva::RemoteMatcher::domain("evil.co.uk")},
        {"www.shop.com.cn", tolva::RemoteMatcher::domain("shop.com.cn")},
        {"localhost", tolva::RemoteMatcher::host("localhost")},
        {"203.0.113.5", tolva::RemoteMatcher::ip("203.0.113.5")},
        {"2001:db8::5", tolva::RemoteMatcher::ip("2001:db8::5")},
    };
    for (const auto& [destination, remote] : cases) {
        tolva::AgentFlag flag{
            .id = tolva::UUID::random(),
            .agent = {"crush", "Crush"},
            .signal = tolva::AgentSignal::newDestination(tolva::AgentBaseline::destinationKey(destination)),
            .destination = destination};
        const auto rule = AgentWatch::blockingRule(flag, tolva::Date{1'700'000'000});
        EXPECT_EQ(rule.remote, remote) << destination;
        // No app in the rule means that it holds for every app, not just for the agent that was
        // flagged.
        EXPECT_EQ(rule.app, std::nullopt);
        EXPECT_EQ(rule.action, tolva::Action::deny);
        EXPECT_EQ(rule.note, "Blocked by Agent profile: " + tolva::AgentFlagCopy::detail(flag));
    }
}

TEST(AgentWatch, BlockingStoresTheRuleAndKeepsTheOtherFlagsAndTheBaseline) {
    WatchFixture f;
    f.learned();
    f.observe({{.app = "curl", .host = "new.example", .out = 30'000'000}}, 700);
    ASSERT_EQ(f.watch->flags().size(), 2u);
    // Copied for the comparison below: blocking must not teach the agent's baseline anything.
    const auto baseline = f.watch->baselines().at("crush");
    // Index 1 is the flag for the new destination; the upload spike at index 0 stays listed.
    f.watch->block(f.watch->flags()[1], *f.rules.store);
    EXPECT_EQ(f.rules.stored().size(), 1u);
    ASSERT_EQ(f.watch->flags().size(), 1u);
    EXPECT_EQ(f.watch->baselines().at("crush"), baseline);

    // A rule that cannot be stored keeps the flag and says so.
    RuleStore withoutDatabase(RuleStore::Opened{}, RuleStore::Machine{}, f.rules.clock);
    // This store was opened without a database, so the rule cannot be saved. Dropping the flag
    // here would suggest that the destination is now blocked.
    f.watch->block(f.watch->flags()[0], withoutDatabase);
    EXPECT_EQ(f.watch->flags().size(), 1u);
    EXPECT_FALSE(f.watch->status().empty());
}

}  // namespace
}  // namespace sentora
