/*
 * Drives the application's end of the filter link over real sockets, against a fake server or
 * against a socket whose frames are written by hand. Time and the GUI thread belong to the test:
 * reconnects come when the manual clock is advanced, and callbacks run when the manual queue is
 * run. A typical test connects, waits for the registration, lets the filter send something or hang
 * up, and runs the queue until the fixture's records show the effect. The link works on a thread
 * of its own, so tests wait for a condition before they compare.
 */
#include <gtest/gtest.h>

#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <optional>

#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "link/FilterStatus.h"
#include "link/LinkExtensionClient.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "scheduling/ManualGuiQueue.h"
#include "scheduling/ManualScheduler.h"
#include "settings/FilterSettings.h"
#include "support/FakeFilterServer.h"
#include "support/LinkTestSupport.h"
#include "support/RawFilterSocket.h"

namespace sentora {
namespace {

using tolva::PromptAnswer;
using tolva::platform::PeerRequirement;
using tolva::testing::bytes;
using tolva::testing::requirementFor;
using tolva::testing::SocketFolder;
using tolva::testing::thisProgram;
using Bytes = std::vector<std::uint8_t>;

// Every flow gets a random ID; the port is the number by which tests tell flows apart.
tolva::FlowEvent event(int port) {
    tolva::FlowEvent flow;
    flow.id = tolva::UUID::random();
    flow.remoteIP = "93.184.216.34";
    flow.remotePort = static_cast<std::uint16_t>(port);
    return flow;
}

Bytes eventsPayload(std::vector<tolva::FlowEvent> events) { return tolva::JSON::encode(events); }

Bytes askPayload(int port) {
    return tolva::JSON::encode(tolva::PromptRequest{event(port), tolva::Date{1'800'000'000}});
}

// No reply and an error reply both become nullopt, so comparing with an expected answer fails
// cleanly instead of reading an empty value.
std::optional<PromptAnswer> decodedAnswer(const std::optional<FakeFilterServer::Answer>& answer) {
    if (!answer || !*answer) return std::nullopt;
    return tolva::JSON::decode<PromptAnswer>(**answer);
}

// A client on a manual clock whose GUI thread is the test's own: deliveries wait until the test
// runs them. It records every callback.
struct ClientFixture {
    // By default the expected filter is this test program, because the fake servers run inside it.
    // The callbacks are set here, before any test connects, so the first delivery already finds
    // them.
    explicit ClientFixture(PeerRequirement filter = requirementFor(thisProgram()), std::size_t maxWaitingBatches = 20) {
        client = std::make_unique<LinkExtensionClient>(
            LinkExtensionClient::Configuration{
                .socketPath = folder.socket(), .filter = std::move(filter), .maxWaitingBatches = maxWaitingBatches},
            clock, gui);
        client->onState = [this](LinkState state) { states.push_back(state); };
        client->onRegistered = [this] { ++registrations; };
        client->onStatus = [this](const tolva::FilterStatus&) { ++statuses; };
        client->onEvents = [this](ExtensionClient::Events events) { batches.push_back(std::move(events)); };
        client->onEventsLost = [this](std::uint64_t count) { lostEvents += count; };
        client->onAsk = [this](const tolva::PromptRequest& request, ExtensionClient::AnswerReply reply) {
            asks.push_back(request);
            replies.push_back(std::move(reply));
        };
    }

    // Runs the GUI thread's deliveries until `done` holds.
    bool settle(const std::function<bool()>& done) { return gui->runUntil(done); }
    // Counts over the fixture's whole life, so a test that reconnects waits for 2 and not for 1
    // again.
    bool registered(int count) {
        return settle([&] { return registrations >= count; });
    }
    // Registered once, and the status asked after registering is in: from here on the GUI
    // queue holds only what the test itself makes the filter send.
    bool registeredAndQuiet() {
        // The status comes through the GUI queue as well. Still waiting there, it would be counted
        // by waitForPending and could stand in for the delivery a test means.
        return registered(1) && settle([&] { return statuses >= 1; });
    }
    // Holds as soon as there is no connection, so it also covers an attempt that failed before
    // registering.
    bool lost() {
        return settle([&] { return !client->hasConnection(); });
    }
    // Connects to a filter socket that this process serves by hand, and registers.
    bool registerWith(RawFilterSocket& filter) {
        // Listening comes first: otherwise the attempt would fail and the next one would wait for
        // the clock.
        if (!filter.listen()) return false;
        client->connect();
        return filter.acceptAndRegister() && registered(1);
    }
    // The moment of the next reconnect, seconds from now.
    std::optional<double> nextAttemptIn() {
        // nextDue is a moment on the clock's own scale, so the uptime is taken off to get the wait
        // that remains.
        const auto due = clock.nextDue();
        return due ? std::optional(*due - clock.uptime()) : std::nullopt;
    }

    SocketFolder folder;
    ManualScheduler clock;
    std::shared_ptr<ManualGuiQueue> gui = std::make_shared<ManualGuiQueue>();
    std::vector<LinkState> states;
    int registrations = 0;
    int statuses = 0;
    std::vector<ExtensionClient::Events> batches;
    // Adds up what the client itself dropped and what the filter reports as lost, since both
    // arrive through onEventsLost.
    std::uint64_t lostEvents = 0;
    std::vector<tolva::PromptRequest> asks;
    std::vector<ExtensionClient::AnswerReply> replies;
    // Declared last and so destroyed first, because its callbacks write to the members above.
    std::unique_ptr<LinkExtensionClient> client;
};

// ---- Connecting and reconnecting ----

TEST(LinkExtensionClient, AnAbsentFilterIsTriedEveryThreeSecondsAndNothingIsReported) {
    ClientFixture fixture;
    fixture.client->connect();
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Nobody listens at the socket path, so the attempt ends by itself. The loss has to be
        // seen before the clock moves, as it is what starts the three seconds.
        ASSERT_TRUE(fixture.lost());
        EXPECT_DOUBLE_EQ(fixture.nextAttemptIn().value_or(-1), 3);
        // Pins the wait from both sides: 2.9 seconds are too few, and the further 0.1 completes
        // the three.
        fixture.clock.advance(2.9);
        EXPECT_FALSE(fixture.client->hasConnection());
        fixture.clock.advance(0.1);
        // True once an attempt has begun, not once it has succeeded, which is why the next pass
        // waits for the loss again.
        EXPECT_TRUE(fixture.client->hasConnection()) << "attempt " << attempt + 2;
    }
    // Not even a disconnected state is reported, as none of the attempts got as far as
    // registering.
    EXPECT_TRUE(fixture.states.empty());
    EXPECT_EQ(fixture.registrations, 0);
}

TEST(LinkExtensionClient, ReportsTheFiltersHealthAndRegistersAgainAfterAnInterruption) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    filter.healthy = false;
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));
    EXPECT_EQ(fixture.states, std::vector{LinkState::connectedWith(false)});

    // Changed before the hang-up, so that the second registration reports it.
    filter.healthy = true;
    filter.latest()->invalidate();
    ASSERT_TRUE(fixture.settle([&] { return fixture.states.size() == 2; }));
    EXPECT_EQ(fixture.states.back(), LinkState::disconnected());
    EXPECT_DOUBLE_EQ(fixture.nextAttemptIn().value_or(-1), 3);
    fixture.clock.advance(3);
    ASSERT_TRUE(fixture.registered(2));
    EXPECT_EQ(fixture.states, (std::vector{LinkState::connectedWith(false), LinkState::disconnected(),
                                           LinkState::connectedWith(true)}));
    // One connection before the interruption and one after it; the reconnect made no extra
    // attempt.
    EXPECT_EQ(filter.connections.values().size(), 2u);
}

// After each registration the filter is asked what it cannot see; gaps this application does not
// know are passed over.
TEST(LinkExtensionClient, AsksTheFiltersStatusAfterRegistering) {
    ClientFixture fixture;
    std::vector<tolva::FilterStatus> statuses;
    // Takes the place of the fixture's counting callback, so registeredAndQuiet, which waits for
    // that count, can't be used in this test.
    fixture.client->onStatus = [&](const tolva::FilterStatus& status) { statuses.push_back(status); };
    FakeFilterServer filter(fixture.folder.socket());
    filter.status = R"({"attributionGaps":["noConnectRecords","aGapOfALaterFilter"]})";
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));
    ASSERT_TRUE(fixture.settle([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses,
              std::vector<tolva::FilterStatus>{{.attributionGaps = {tolva::AttributionGap::noConnectRecords}}});

    filter.status = R"({"attributionGaps":[]})";
    filter.latest()->invalidate();
    // The two states are connected and disconnected. Waiting for both makes sure the loss was
    // noticed, and the reconnect scheduled, before the clock is advanced.
    ASSERT_TRUE(fixture.settle([&] { return fixture.states.size() == 2; }));
    fixture.clock.advance(3);
    ASSERT_TRUE(fixture.registered(2));
    ASSERT_TRUE(fixture.settle([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses.back(), tolva::FilterStatus{});
}

TEST(LinkExtensionClient, ConnectOpensOneConnectionAndCutsAPendingWaitShort) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    // The first attempt is still opening, so this call must not add another. The two connections
    // counted at the end are this one and the one made after the hang-up.
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));

    filter.latest()->invalidate();
    ASSERT_TRUE(fixture.lost());
    fixture.client->connect();  // within the wait: at once
    ASSERT_TRUE(fixture.registered(2));
    fixture.clock.advance(3);  // the wait ends and finds a connection
    // A marker to close the list with: a registration caused by the wait running out would show
    // among the pushes.
    fixture.client->sendShields(bytes("FSH1"));
    filter.pushes.waitFor(3);
    EXPECT_EQ(filter.pushes.values(),
              (std::vector<std::string>{"registerWithReply:", "registerWithReply:", "shieldsDidChange: FSH1"}));
    EXPECT_EQ(filter.connections.values().size(), 2u);
}

TEST(LinkExtensionClient, TheFilterRestartingIsFoundAgain) {
    ClientFixture fixture;
    // An optional, so the server can be destroyed and later made again at the same path.
    std::optional<FakeFilterServer> filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));

    filter.reset();
    ASSERT_TRUE(fixture.lost());
    fixture.clock.advance(3);  // still away: the attempt fails and the next one waits
    ASSERT_TRUE(fixture.lost());
    filter.emplace(fixture.folder.socket());
    fixture.clock.advance(3);
    ASSERT_TRUE(fixture.registered(2));
    // The failed attempt in between leaves no trace: the whole absence is reported as one
    // disconnected state.
    EXPECT_EQ(fixture.states,
              (std::vector{LinkState::connectedWith(true), LinkState::disconnected(), LinkState::connectedWith(true)}));
}

// ---- Sends ----

TEST(LinkExtensionClient, SendsGoOutOnAnOpeningConnectionAndAreDroppedWithoutOne) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->sendSettings({});  // no connection: dropped

    // Holding back the reply keeps the client between connected and registered, which is the phase
    // the next send is about.
    filter.holdRegistrations = true;
    fixture.client->connect();
    fixture.client->sendRules({});  // connecting: goes out with it
    // Both pushes arrive while the registration is still unanswered, which shows that the rules
    // didn't wait for the reply.
    filter.pushes.waitFor(2);
    filter.answerHeld(true);
    ASSERT_TRUE(fixture.registered(1));

    filter.holdRegistrations = false;
    filter.latest()->invalidate();
    ASSERT_TRUE(fixture.lost());
    fixture.client->sendSettings({});  // lost: dropped, and not sent later
    fixture.clock.advance(3);
    ASSERT_TRUE(fixture.registered(2));
    fixture.client->sendShields(bytes("FSH1"));
    filter.pushes.waitFor(4);
    // Neither settings push is listed. The second registration is followed directly by the
    // shields, so what was dropped isn't made up for after a reconnect.
    EXPECT_EQ(filter.pushes.values(), (std::vector<std::string>{"registerWithReply:", "rulesDidChange: []",
                                                                "registerWithReply:", "shieldsDidChange: FSH1"}));
}

// ---- What the filter sends ----

TEST(LinkExtensionClient, EventBatchesArriveAsSentAndUndecodableOnesNever) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));

    const auto flow = event(443);
    // An empty batch is valid and is delivered like any other, so it must show up as the first of
    // the two.
    filter.sendEvents(eventsPayload({}));
    // This one is JSON of the wrong shape and the next isn't JSON at all. Both are dropped without
    // ending the connection, or the last batch wouldn't arrive.
    filter.sendEvents(bytes("[{\"not\": \"an event\"}]"));
    filter.sendEvents(bytes("garbage"));
    filter.sendEvents(eventsPayload({flow}));
    ASSERT_TRUE(fixture.settle([&] { return fixture.batches.size() >= 2; }));
    // The good batch was sent last, so once two are in, neither bad one can still be on its way.
    ASSERT_EQ(fixture.batches.size(), 2u);
    EXPECT_TRUE(fixture.batches[0].empty());
    ASSERT_EQ(fixture.batches[1].size(), 1u);
    EXPECT_EQ(fixture.batches[1][0].id, flow.id);
}

TEST(LinkExtensionClient, BatchesWaitingForABusyGuiThreadAreBoundedButAsksAreKept) {
    // Lets at most four batches wait for the GUI thread.
    ClientFixture fixture(requirementFor(thisProgram()), 4);
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registeredAndQuiet());

    // The GUI thread runs nothing meanwhile.
    for (int batch = 0; batch < 10; ++batch) filter.sendEvents(eventsPayload({event(batch)}));
    auto answer = filter.ask(askPayload(1));
    // The ask was sent after the batches, so once its delivery is queued all ten batches have been
    // received as well.
    ASSERT_TRUE(fixture.gui->waitForPending(2));  // the batches' one delivery, then the ask

    fixture.gui->runPending();
    std::vector<int> ports;
    for (const auto& batch : fixture.batches) ports.push_back(batch.at(0).remotePort);
    // Ten batches carry ports 0 to 9 and four may wait, so the oldest six give way and the newest
    // four stay, in the order they were sent.
    EXPECT_EQ(ports, (std::vector{6, 7, 8, 9}));
    // The count is of events, not of batches; it comes to six because each batch here holds one
    // event.
    EXPECT_EQ(fixture.client->droppedEvents(), 6u);
    EXPECT_EQ(fixture.lostEvents, 6u);
    ASSERT_EQ(fixture.asks.size(), 1u);
    fixture.replies[0](PromptAnswer{.action = tolva::Action::allow});
    EXPECT_EQ(decodedAnswer(answer->wait()), PromptAnswer{.action = tolva::Action::allow});
}

// The filter's count of what gave way reaches the owner; a count that does not read is dropped.
TEST(LinkExtensionClient, TheFiltersLostEventsAreTold) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));
    filter.sendEventsLost("1200");
    filter.sendEventsLost("many");
    filter.sendEventsLost("34");
    // Sent last as a marker: once it is delivered, the counts before it have been dealt with. 1200
    // and 34 make 1234, and "many" adds nothing.
    filter.sendEvents(eventsPayload({event(1)}));
    ASSERT_TRUE(fixture.settle([&] { return !fixture.batches.empty(); }));
    EXPECT_EQ(fixture.lostEvents, 1234u);
}

TEST(LinkExtensionClient, AnAskIsAnsweredOnceAndOnlyOnTheConnectionItCameIn) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registered(1));

    // Asked on the first connection, answered once the second is up: both asks are call 1 of
    // their connection, so a late answer sent on the new one would answer the wrong ask.
    auto early = filter.ask(askPayload(1));
    ASSERT_TRUE(fixture.settle([&] { return fixture.asks.size() == 1; }));
    filter.latest()->invalidate();
    ASSERT_TRUE(fixture.lost());
    fixture.clock.advance(3);
    ASSERT_TRUE(fixture.registered(2));
    auto current = filter.ask(askPayload(2));
    ASSERT_TRUE(fixture.settle([&] { return fixture.asks.size() == 2; }));
    EXPECT_EQ(fixture.asks[1].flow.remotePort, 2);

    // The late answer is given while the second ask is still open, the moment at which a mix-up
    // would show: the ask for port 2 would be answered with deny instead of allow.
    fixture.replies[0](PromptAnswer{.action = tolva::Action::deny});
    fixture.replies[1](PromptAnswer{.action = tolva::Action::allow});
    fixture.replies[1](PromptAnswer{.action = tolva::Action::deny});  // a second answer: ignored
    const auto earlyAnswer = early->wait();
    // The outer optional says that the wait ended, the inner expected says how. Here it ended with
    // an error.
    ASSERT_TRUE(earlyAnswer);
    EXPECT_FALSE(*earlyAnswer) << "the first connection ended before its ask was answered";
    EXPECT_EQ(decodedAnswer(current->wait()), PromptAnswer{.action = tolva::Action::allow});

    // One more round trip: a second answer would have reached the filter before it.
    auto next = filter.ask(askPayload(3));
    ASSERT_TRUE(fixture.settle([&] { return fixture.asks.size() == 3; }));
    fixture.replies[2](PromptAnswer{.action = tolva::Action::deny});
    EXPECT_EQ(decodedAnswer(next->wait()), PromptAnswer{.action = tolva::Action::deny});
}

// The two cases are refused in different places: a request that doesn't decode never gets to the
// GUI thread, while one without a handler is refused when its delivery runs there.
TEST(LinkExtensionClient, AnAskNobodyCanTakeIsAnsweredWithAnErrorNeverAllow) {
    const struct {
        const char* name;
        Bytes request;
        bool handlerSet;
    } cases[] = {
        {"undecodable", bytes("{\"flow\": 1}"), true},
        {"no handler", askPayload(1), false},
    };
    for (const auto& [name, request, handlerSet] : cases) {
        SCOPED_TRACE(name);
        ClientFixture fixture;
        FakeFilterServer filter(fixture.folder.socket());
        // Cleared before connecting, so the ask can't reach the fixture's own handler.
        if (!handlerSet) fixture.client->onAsk = nullptr;
        fixture.client->connect();
        // The second case waits for one pending delivery. A status still in the queue would
        // satisfy that wait in place of the ask.
        ASSERT_TRUE(fixture.registeredAndQuiet());
        auto answer = filter.ask(request);
        if (handlerSet) {
            // Refused on the link's thread, without the GUI thread.
            EXPECT_TRUE(answer->wait());
        } else {
            ASSERT_TRUE(fixture.gui->waitForPending(1));
            fixture.gui->runPending();
        }
        const auto outcome = answer->wait();
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(*outcome);
        // Both cases end in the same error, so the filter sees a failed call and no PromptAnswer
        // that it could take for a decision.
        EXPECT_EQ(outcome->error().code, tolva::platform::LinkError::Code::replyDropped);
        EXPECT_TRUE(fixture.asks.empty());
    }
}

TEST(LinkExtensionClient, WhatArrivesAfterTheClientIsGoneIsDroppedAndItsAsksAnsweredWithAnError) {
    ClientFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    fixture.client->connect();
    ASSERT_TRUE(fixture.registeredAndQuiet());

    filter.sendEvents(eventsPayload({event(1)}));
    auto answer = filter.ask(askPayload(1));
    // One delivery for the batch and one for the ask. Both must be queued before the client goes,
    // or there would be nothing left over to drop.
    ASSERT_TRUE(fixture.gui->waitForPending(2));
    fixture.client.reset();
    // The deliveries run after the client is gone and have to notice that themselves; the
    // fixture's records are still there to show whether they did.
    fixture.gui->runPending();
    EXPECT_TRUE(fixture.batches.empty());
    EXPECT_TRUE(fixture.asks.empty());
    // The dropped delivery still owes the filter an answer, and it has to arrive as an error.
    const auto outcome = answer->wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
}

// ---- Faults on the socket ----

TEST(LinkExtensionClient, HalfFramesWaitForTheirRestAndBadFramesArePassedOver) {
    ClientFixture fixture;
    RawFilterSocket filter(fixture.folder.socket());
    ASSERT_TRUE(fixture.registerWith(filter));

    const auto first = event(1), second = event(2);
    // Built as one frame and cut in two below, so that the first write ends in the middle of a
    // frame.
    const auto whole = RawFilterSocket::eventsFrame(eventsPayload({first}));
    const auto middle = static_cast<std::ptrdiff_t>(whole.size() / 2);
    ASSERT_TRUE(filter.write(Bytes(whole.begin(), whole.begin() + middle)));
    fixture.gui->runPending();
    EXPECT_TRUE(fixture.batches.empty());
    ASSERT_TRUE(filter.write(Bytes(whole.begin() + middle, whole.end())));
    // Garbage with a plausible length, then a frame of an unknown kind, then a good frame.
    ASSERT_TRUE(filter.write({0, 0, 0, 12, 0xde, 0xad, 0xbe, 0xef, 0xde, 0xad, 0xbe, 0xef, 0xde, 0xad, 0xbe, 0xef}));
    // Both lengths are true to what follows them, 12 bytes above and 10 here. The reader can
    // therefore step over each frame and still find the start of the next.
    ASSERT_TRUE(filter.write({0, 0, 0, 10, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(filter.write(RawFilterSocket::eventsFrame(eventsPayload({second}))));
    ASSERT_TRUE(fixture.settle([&] { return fixture.batches.size() >= 2; }));
    ASSERT_EQ(fixture.batches.size(), 2u);
    EXPECT_EQ(fixture.batches[0].at(0).id, first.id);
    EXPECT_EQ(fixture.batches[1].at(0).id, second.id);
    // Only the state from registering: the bad frames didn't cost the connection.
    EXPECT_EQ(fixture.states, std::vector{LinkState::connectedWith(true)});
}

TEST(LinkExtensionClient, AFilterThatEndsMidFrameIsLostOnceAndTriedAgain) {
    // The first case announces 40 bytes and sends 4, so the end comes with 36 still missing. The
    // second announces far more than the 9 bytes it sends. Neither may be reported as a batch.
    const struct {
        const char* name;
        Bytes lastBytes;
    } cases[] = {
        {"half a frame", {0, 0, 0, 40, 1, 0, 0, 0}},
        // A length far above any frame: its body is passed over unread, up to the end.
        {"an oversized length", {0xff, 0xff, 0xff, 0xf0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, lastBytes] : cases) {
        SCOPED_TRACE(name);
        ClientFixture fixture;
        RawFilterSocket filter(fixture.folder.socket());
        ASSERT_TRUE(fixture.registerWith(filter));

        ASSERT_TRUE(filter.write(lastBytes));
        filter.closeClient();
        ASSERT_TRUE(fixture.lost());
        EXPECT_EQ(fixture.states, (std::vector{LinkState::connectedWith(true), LinkState::disconnected()}));
        EXPECT_TRUE(fixture.batches.empty());
        fixture.clock.advance(3);
        // Registers as not healthy this time, so the last state can't be confused with the one
        // from the first registration.
        ASSERT_TRUE(filter.acceptAndRegister(false));
        ASSERT_TRUE(fixture.registered(2));
        EXPECT_EQ(fixture.states.back(), LinkState::connectedWith(false));
    }
}

// ---- Who the filter is ----

// Starts a child at pid `pid` (root only), like fork(); -1 when that pid cannot be had.
pid_t forkAt(pid_t pid) {
    clone_args arguments{};
    // Makes the parent get SIGCHLD and lets a plain waitpid collect the child, as after fork().
    arguments.exit_signal = SIGCHLD;
    // The kernel reads an array of pids, one for each nested pid namespace. A single entry asks
    // for the pid in the caller's own namespace, and the call fails if that pid is in use.
    arguments.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
    arguments.set_tid_size = 1;
    return static_cast<pid_t>(syscall(SYS_clone3, &arguments, sizeof arguments));
}

// The filter must run the expected program as root. The filter's socket here is served by a child
// of this program (so it runs the expected program) in three ways: as root, as another user, and
// by a process that took over the pid of the root process that listened and exited.
TEST(LinkExtensionClient, OnlyTheExpectedProgramRunningAsRootIsTakenForTheFilter) {
    if (geteuid() != 0) GTEST_SKIP() << "serving the filter as root and as another user needs root";
    enum class Listener { root, otherUser, exitedAndPidTaken };
    const struct {
        const char* name;
        Listener listener;
        bool accepted;
    } cases[] = {
        {"this program as root", Listener::root, true},
        {"this program as another user", Listener::otherUser, false},
        {"a new process under the pid of the one that listened", Listener::exitedAndPidTaken, false},
    };
    // Made before the forks. In a child forked from a process with several threads, allocating
    // memory could block on a lock that another thread held at that moment.
    const auto admission = RawFilterSocket::admissionFrame();
    const auto reply = RawFilterSocket::registrationReply(true);
    for (const auto& [name, listener, accepted] : cases) {
        SCOPED_TRACE(name);
        ClientFixture fixture(PeerRequirement(thisProgram(), 0));
        // The socket is made in the parent and inherited by the children, so in the third case the
        // process that listens and the one that serves share it.
        RawFilterSocket socket(fixture.folder.socket());
        // The child says when it listens, and stays until `stay` closes.
        int ready[2], stay[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(stay, O_CLOEXEC), 0);
        // Runs in the child and never returns. It leaves through _exit, which skips the
        // destructors and exit handlers copied from the test program.
        const auto serve = [&](bool listenFirst) {
            close(ready[0]);
            // If the child kept this write end, it would never see the end of file on `stay` that
            // tells it to finish.
            close(stay[1]);
            // The user changes before listen() is called, because Linux records a listening Unix
            // socket's credentials at that call and shows them to whoever connects.
            if (listener == Listener::otherUser &&
                !tolva::testing::becomeUser(tolva::testing::otherUser, tolva::testing::otherGroup)) {
                // Differs from the 0 and 2 checked at the end, so a failed change of user can't
                // pass for a refused filter.
                _exit(125);
            }
            _exit(RawFilterSocket::serveInChild(socket.fd(), listenFirst, ready[1], stay[0], admission, reply));
        };
        pid_t server = -1;
        if (listener == Listener::exitedAndPidTaken) {
            const pid_t listened = fork();
            ASSERT_GE(listened, 0);
            // Only listens and exits. The parent still holds the socket open, so it goes on
            // listening with the credentials of a process that is gone.
            if (listened == 0) _exit(::listen(socket.fd(), 8) == 0 ? 0 : 1);
            int status = 0;
            // The child has to be collected first, as its pid isn't free to be used again until
            // then.
            ASSERT_EQ(waitpid(listened, &status, 0), listened);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            server = forkAt(listened);
            // Losing the pid to another process says nothing about the client, so the test is
            // skipped and not failed.
            if (server < 0) GTEST_SKIP() << "the pid was taken by another process";
            // Doesn't listen again: that would record the new process's credentials on the socket,
            // and the case would no longer be about a pid taken over.
            if (server == 0) serve(false);
        } else {
            server = fork();
            ASSERT_GE(server, 0);
            if (server == 0) serve(true);
        }
        // With this copy left open in the parent, the read below could never meet an end of file
        // if the child died early.
        close(ready[1]);
        close(stay[0]);
        std::uint8_t listening = 0;
        // Blocks until the child reports that it is ready. If the child exits without a word, read
        // gives 0 and the test fails here instead of connecting too soon.
        ASSERT_EQ(read(ready[0], &listening, 1), 1);
        close(ready[0]);

        fixture.client->connect();
        if (accepted) {
            EXPECT_TRUE(fixture.registered(1));
            EXPECT_EQ(fixture.states, std::vector{LinkState::connectedWith(true)});
        } else {
            // A refused filter looks to the owner like an absent one: no state is reported and no
            // registration is counted.
            ASSERT_TRUE(fixture.lost());
            EXPECT_TRUE(fixture.states.empty());
            EXPECT_EQ(fixture.registrations, 0);
        }
        // Closing the last write end lets the child finish, so this must come before waitpid.
        close(stay[1]);
        int status = 0;
        ASSERT_EQ(waitpid(server, &status, 0), server);
        ASSERT_TRUE(WIFEXITED(status));
        // The child's side has to agree with the client's: it exits with 0 where the client took
        // it for the filter and with 2 where it was turned away.
        EXPECT_EQ(WEXITSTATUS(status), accepted ? 0 : 2);
    }
}

}  // namespace
}  // namespace sentora
