#include <gtest/gtest.h>

#include <algorithm>

#include "json/JSON.h"
#include "provider/VerdictTestSupport.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using testing::VerdictFixture;

// A started provider with filter-test-app registered as the application over the real socket.
struct PromptFixture : VerdictFixture {
    std::unique_ptr<testing::ChildProcess> app;
    std::mutex faultsMutex;
    std::vector<std::string> faults;  // flows resumed twice
    std::size_t appOutputSeen = 0;    // replies before this line are answered commands

    void SetUp() override {
        VerdictFixture::SetUp();
        source.setFaultHandler([this](const std::string& fault) {
            std::lock_guard lock(faultsMutex);
            faults.push_back(fault);
        });
        ASSERT_TRUE(testing::eventually([&] {
            queue.advance(0.1);
            return log.contains("listener active");
        }));
        app = testing::startApplication(testing::serverConfiguration(folder));
        app->send("register");
        ASSERT_EQ(app->waitForOutput("registered"), "registered 1");
    }
    void TearDown() override {
        VerdictFixture::TearDown();
        std::lock_guard lock(faultsMutex);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }

    void answerWith(const PromptAnswer& answer) {
        testing::writeBytes(folder / "answer.json", JSON::encode(answer));
        app->send("answer " + (folder / "answer.json").string());
        // From the last reply on: an earlier "answer set" must not stand for this one.
        ASSERT_TRUE(app->waitForOutput("answer set", &appOutputSeen));
    }
    void hold() {
        app->send("hold");
        ASSERT_TRUE(app->waitForOutput("holding", &appOutputSeen));
    }
    // Runs the work queue until the flow is resumed.
    std::optional<NewFlowVerdict> resumed(const FlowDescription& flow) {
        testing::eventually([&] {
            queue.runDue();
            return source.resumedVerdict(flow.identifier).has_value();
        });
        return source.resumedVerdict(flow.identifier);
    }
    std::size_t asksSent() const {
        const auto lines = app->outputLines();
        return std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("ask "); });
    }
    // The answer to the one pending prompt, as if the application's reply came now.
    void answerPending(std::optional<PromptAnswer> answer) {
        const auto pending = FilterDataProviderTestPeer::pendingPrompt(*provider);
        ASSERT_TRUE(pending);
        FilterDataProviderTestPeer::answer(*provider, pending->first, pending->second, std::move(answer));
    }
};

TEST_F(PromptFixture, FlowsOfOneAppAndHostShareOneQuestionAndItsAnswer) {
    struct Case {
        std::string host;
        PromptAnswer answer;
        NewFlowVerdict nextFlow;  // what a later flow of the app to the host gets
    };
    const Case cases[] = {
        {"once.example",
         {Action::allow, Lifetime::once(), RemoteMatcher::host("once.example")},
         NewFlowVerdict::pause()},
        {"forever.example",
         {Action::deny, Lifetime::forever(), RemoteMatcher::host("forever.example")},
         NewFlowVerdict::drop()},
    };
    std::size_t asks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        answerWith(c.answer);
        std::vector<FlowDescription> joined;
        for (std::uint16_t port : {8000, 8001, 8002}) {
            joined.push_back(flow("192.0.2.70", port, testing::curlPid, c.host));
            EXPECT_EQ(source.open(joined.back()), NewFlowVerdict::pause());
        }
        const auto otherApp = flow("192.0.2.70", 443, testing::otherPid, c.host);
        EXPECT_EQ(source.open(otherApp), NewFlowVerdict::pause());

        const bool allowed = c.answer.action == Action::allow;
        std::optional<UUID> ruleID;
        for (const auto& paused : joined) {
            const auto verdict = resumed(paused);
            ASSERT_TRUE(verdict);
            EXPECT_EQ(verdict->kind == NewFlowVerdict::Kind::drop, !allowed);
            const auto events = eventsOf(paused.identifier);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, allowed ? FlowEvent::Kind::opened : FlowEvent::Kind::blocked);
            EXPECT_EQ(events[0].matchedRuleID.has_value(), c.answer.lifetime.kind() != Lifetime::Kind::once);
            EXPECT_EQ(isOpen(paused.identifier), allowed);
            ruleID = events[0].matchedRuleID;
        }
        EXPECT_TRUE(resumed(otherApp));
        asks += 2;  // one for curl's three flows, one for wget's
        EXPECT_TRUE(testing::eventually([&] { return asksSent() == asks; }));

        const auto next = flow("192.0.2.71", 443, testing::curlPid, c.host);
        EXPECT_EQ(source.open(next), c.nextFlow);
        if (ruleID) {
            EXPECT_EQ(eventsOf(next.identifier).at(0).matchedRuleID, ruleID);
        } else {
            EXPECT_TRUE(resumed(next));
            ++asks;
        }
    }
}

TEST_F(PromptFixture, AnUnansweredUDPFlowGoesOnAfterNineSecondsWhileItsPromptWaits) {
    hold();
    apply({}, testing::settingsWith([](FilterSettings& s) { s.defaultAllow = true; }));
    const auto udp = flow("192.0.2.80", 443, testing::curlPid, "quic.example", 17);
    const auto tcp = flow("192.0.2.80", 443, testing::curlPid, "quic.example", 6);
    source.open(udp);
    source.open(tcp);
    queue.runDue();
    ASSERT_TRUE(testing::eventually([&] { return asksSent() == 1; }));

    queue.advance(8.5);
    EXPECT_FALSE(source.resumedVerdict(udp.identifier));
    // Expiry runs on the one-second tick, so the flow goes on within a tick after nine seconds.
    queue.advance(1.5);
    EXPECT_NE(source.resumedVerdict(udp.identifier), std::nullopt);  // the default: allow
    EXPECT_EQ(eventsOf(udp.identifier).at(0).verdict, Action::allow);
    EXPECT_FALSE(source.resumedVerdict(tcp.identifier));
    EXPECT_EQ(FilterDataProviderTestPeer::pendingPrompts(*provider), 1u);

    // The answer settles only the flows still waiting.
    answerPending(PromptAnswer{Action::deny, Lifetime::once(), RemoteMatcher::host("quic.example")});
    EXPECT_EQ(source.resumedVerdict(tcp.identifier), NewFlowVerdict::drop());
}

// A source that can hold a flow for less than the prompt's deadline: the prompt asks only as long
// as the source holds the flow, which gets the default action before the source lets it go; and
// one the source let go first is reported as what the source did, not as the later answer.
TEST_F(PromptFixture, AFlowGetsItsAnswerWhileItsSourceStillHoldsIt) {
    source.setHoldLimit(45);
    hold();
    apply({}, testing::settingsWith([](FilterSettings& s) {
              s.defaultAllow = false;
              s.promptDeadline = 600;
          }));
    const auto held = flow("192.0.2.85", 443, testing::curlPid, "slow.example");
    const auto asked = queue.now();
    source.open(held);
    queue.runDue();
    ASSERT_TRUE(testing::eventually([&] { return asksSent() == 1; }));
    const auto request = FilterDataProviderTestPeer::pendingPrompt(*provider);
    ASSERT_TRUE(request);
    EXPECT_NEAR(request->second.deadline.secondsSince(asked), 40, 1);
    queue.advance(38);
    EXPECT_FALSE(source.resumedVerdict(held.identifier));
    queue.advance(3);
    EXPECT_EQ(source.resumedVerdict(held.identifier), NewFlowVerdict::drop());
    EXPECT_EQ(eventsOf(held.identifier).at(0).verdict, Action::deny);
    EXPECT_EQ(FilterDataProviderTestPeer::pendingPrompts(*provider), 0u);

    const auto released = flow("192.0.2.85", 443, testing::curlPid, "slow.example");
    source.open(released);
    queue.runDue();
    ASSERT_TRUE(source.releaseBySource(released.identifier));
    answerPending(PromptAnswer{Action::allow, Lifetime::once(), RemoteMatcher::host("slow.example")});
    const auto events = eventsOf(released.identifier);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].verdict, Action::deny);
    EXPECT_EQ(events[0].kind, FlowEvent::Kind::blocked);
}

// The application passes before every rule, and its flows are shown like any other's. It is the
// process that registered: not another process running its program, nor the registered one once
// it is gone (its id may be the next process's).
TEST_F(PromptFixture, OnlyTheRegisteredProcessIsTheApplication) {
    const auto program = platform::FileIdentity::ofPath(TOLVA_FILTER_TEST_APP);
    ASSERT_TRUE(program);
    const std::int32_t application = app->pid();
    for (const auto pid : {application, testing::otherPid}) {
        identities->apps[pid] = testing::program(TOLVA_FILTER_TEST_APP);
        identities->executables[pid] = *program;
    }
    apply({testing::everything(Action::deny)});

    const auto own = flow("192.0.2.1", 443, application);
    EXPECT_NE(source.open(own).kind, NewFlowVerdict::Kind::drop);
    const auto events = eventsOf(own.identifier);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FlowEvent::Kind::opened);
    EXPECT_EQ(source.open(flow("192.0.2.1", 443, testing::otherPid)), NewFlowVerdict::drop());

    app->kill(SIGKILL);
    ASSERT_TRUE(testing::eventually([&] {
        queue.runDue();
        return !provider->applicationIsRegistered();
    }));
    EXPECT_EQ(source.open(flow("192.0.2.1", 443, application)), NewFlowVerdict::drop());
}

// A flow whose program cannot be known is asked about as no program: it takes the default
// action, every deny rule holds for it, an allow rule for a program does not, and it is never the
// application, whatever its process id.
TEST_F(PromptFixture, AnUnidentifiedProgramIsNeverAskedAboutNorExemptAndEveryDenyHoldsForIt) {
    constexpr std::int32_t unknown = 6161;
    identities->unidentified = {unknown, app->pid()};
    const auto curlsDenial = [] {
        auto rule = testing::ruleFor("denied.example", Action::deny);
        rule.app = testing::program("/usr/bin/curl");
        return rule;
    }();
    const auto wgetsAllowance = [] {
        auto rule = testing::everything(Action::allow);
        rule.app = testing::program("/usr/bin/wget");
        return rule;
    }();
    for (const bool defaultAllow : {true, false}) {
        SCOPED_TRACE(defaultAllow);
        apply({curlsDenial, wgetsAllowance},
              testing::settingsWith([&](FilterSettings& s) { s.defaultAllow = defaultAllow; }));
        const auto plain = flow("192.0.2.1", 443, unknown, "plain.example");
        EXPECT_EQ(source.open(plain).kind == NewFlowVerdict::Kind::drop, !defaultAllow);
        EXPECT_EQ(eventsOf(plain.identifier).at(0).app, AppIdentity::unknown);
        EXPECT_EQ(source.open(flow("192.0.2.1", 443, unknown, "denied.example")), NewFlowVerdict::drop());
        EXPECT_EQ(source.open(flow("192.0.2.1", 443, app->pid(), "denied.example")), NewFlowVerdict::drop());
    }
    queue.runDue();
    EXPECT_EQ(asksSent(), 0u);
}

TEST_F(PromptFixture, AnAnswerAfterItsPromptExpiredOnlyAddsItsRule) {
    hold();
    apply({}, testing::settingsWith([](FilterSettings& s) {
              s.defaultAllow = false;
              s.promptDeadline = 5;
          }));
    const auto first = flow("192.0.2.90", 443, testing::curlPid, "late.example");
    source.open(first);
    queue.runDue();
    const auto pending = FilterDataProviderTestPeer::pendingPrompt(*provider);
    ASSERT_TRUE(pending);
    queue.advance(6);
    EXPECT_EQ(source.resumedVerdict(first.identifier), NewFlowVerdict::drop());
    EXPECT_TRUE(log.contains("1 prompt(s) timed out"));

    FilterDataProviderTestPeer::answer(
        *provider, pending->first, pending->second,
        PromptAnswer{Action::allow, Lifetime::forever(), RemoteMatcher::host("late.example")});
    const auto later = flow("192.0.2.90", 443, testing::curlPid, "late.example");
    EXPECT_NE(source.open(later), NewFlowVerdict::pause());
    EXPECT_TRUE(eventsOf(later.identifier).at(0).matchedRuleID);
}

TEST_F(PromptFixture, APausedFlowTheEngineNowDecidesIsNotAsked) {
    hold();
    const auto paused = flow("192.0.2.95", 443, testing::curlPid, "meanwhile.example");
    EXPECT_EQ(source.open(paused), NewFlowVerdict::pause());
    const auto rule = testing::ruleFor("meanwhile.example", Action::allow);
    FilterDataProviderTestPeer::addProvisionalRule(*provider, rule);
    const auto verdict = resumed(paused);
    ASSERT_TRUE(verdict);
    EXPECT_NE(verdict->kind, NewFlowVerdict::Kind::drop);
    EXPECT_EQ(eventsOf(paused.identifier).at(0).matchedRuleID, rule.id);
    EXPECT_EQ(asksSent(), 0u);
}

TEST_F(PromptFixture, NoAnswerGivesTheDefaultAction) {
    for (const bool defaultAllow : {true, false}) {
        SCOPED_TRACE(defaultAllow);
        hold();
        apply({}, testing::settingsWith([&](FilterSettings& s) { s.defaultAllow = defaultAllow; }));
        const auto paused = flow("192.0.2.96", 443, testing::curlPid, "silent.example");
        source.open(paused);
        queue.runDue();
        answerPending(std::nullopt);
        const auto events = eventsOf(paused.identifier);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].verdict, defaultAllow ? Action::allow : Action::deny);
        EXPECT_EQ(events[0].matchedRuleID, std::nullopt);
    }
}

}  // namespace
}  // namespace tolva
