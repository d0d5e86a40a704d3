/*
 * Tests the server's listener, its registration of an application and the traffic between them.
 * Two clocks are at work: retries and probe checks wait on a virtual queue that the test advances,
 * while sockets and child processes run in real time and have to be waited for. The first fixture
 * makes listening impossible and checks the retry schedule through the log. The second starts a
 * working server and drives filter-test-app processes by commands, reading back the lines they
 * print. Both record in a delegate what got through to the provider side.
 */
#include <gtest/gtest.h>

#include "foundation/UUID.h"
#include "foundation/VirtualSerialQueue.h"
#include "json/JSON.h"
#include "service/ExtensionXPCServer.h"
#include "service/ServiceTestSupport.h"

namespace tolva {
namespace {

using testing::LogCapture;
using testing::RecordingDelegate;
using testing::TemporaryFolder;

// Leaves starting to each test, since the schedule under test begins with start().
struct UnreachableServer : ::testing::Test {
    TemporaryFolder folder;
    LogCapture log;
    VirtualSerialQueue queue;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ExtensionXPCServer> server;

    void SetUp() override {
        auto configuration = testing::serverConfiguration(folder);
        // A plain file where the socket goes: every attempt to listen fails.
        testing::writeText(configuration.socketPath, "in the way");
        server = ExtensionXPCServer::make(delegate, queue, configuration);
    }

    // One line per failed attempt, so the size of the result is the number of failures noticed so
    // far.
    std::vector<std::string> retries() const { return log.matching("listener not reachable"); }
};

TEST_F(UnreachableServer, RetriesForeverOnAGrowingDelayUpToThirtySeconds) {
    server->start();
    queue.runDue();
    std::vector<std::string> expected;
    for (int attempt = 1; attempt <= 17; ++attempt) {
        // Two seconds more per attempt, capped: attempt 1 waits 2 s, attempt 14 waits 28 s,
        // attempt 15 reaches 30 s, and attempts 16 and 17 stay there. Seventeen rounds therefore
        // show the cap holding and not just being reached.
        const int delay = std::min(2 * attempt, 30);
        // A failure is logged when the attempt's check comes due, probeDelay after the attempt
        // itself, so each round first moves past that check.
        queue.advance(ExtensionXPCServer::probeDelay);
        expected.push_back("filter-xpc error: listener not reachable (attempt " + std::to_string(attempt) +
                           "); retrying in " + std::to_string(delay) + "s");
        EXPECT_EQ(retries(), expected);
        // Stops one millisecond short of the retry. The last millisecond below then starts the
        // next attempt, whose check falls into the next round.
        queue.advance(delay - 0.001);
        EXPECT_EQ(retries().size(), expected.size()) << "the next attempt came early";
        queue.advance(0.001);
    }
    EXPECT_FALSE(log.contains("listener active"));
}

TEST_F(UnreachableServer, ARetryQueuedBeforeStopListensNoMore) {
    server->start();
    // After this the first failure is logged and a retry is queued for 2 s later, which is the
    // state stop() has to deal with.
    queue.advance(ExtensionXPCServer::probeDelay);
    ASSERT_EQ(retries().size(), 1u);
    std::filesystem::remove(folder / "filter.sock");  // the next attempt would succeed
    server->stop();
    // Far beyond the queued 2 s and the longest delay of 30 s, so a retry that survived stop()
    // would have run by now.
    queue.advance(120);
    EXPECT_EQ(retries().size(), 1u);
    // With the obstacle removed, a socket at this path could come just from a new attempt to
    // listen.
    EXPECT_FALSE(std::filesystem::exists(folder / "filter.sock"));
}

TEST(ExtensionXPCServer, ConfirmsItsListenerByItsOwnProbeAndAfterStopNeitherChecksNorListens) {
    TemporaryFolder folder;
    LogCapture log;
    VirtualSerialQueue queue;
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto configuration = testing::serverConfiguration(folder);

    auto server = ExtensionXPCServer::make(delegate, queue, configuration);
    server->start();
    queue.runDue();
    // The probe is answered in real time while the virtual clock stands still. Advancing the queue
    // before the answer is in would let the check find none and count the attempt as failed.
    ASSERT_TRUE(testing::eventually([&] { return ExtensionXPCServerTestPeer::probeAnswered(*server); }));
    queue.advance(ExtensionXPCServer::probeDelay);
    // Matching on the bare word "listener" also catches failure lines, so equality shows that the
    // first attempt succeeded with no retry.
    EXPECT_EQ(log.matching("listener"),
              std::vector<std::string>{"filter-xpc info: listener active on test.tolva.filter (attempt 1)"});
    EXPECT_TRUE(delegate->calls().empty()) << "the probe reached the service";
    server->stop();
    EXPECT_FALSE(std::filesystem::exists(configuration.socketPath));

    // Stopped between an attempt and its probe check: the check does nothing.
    LogCapture later;
    // Can use the same socket path because the first server removed its socket in stop().
    auto second = ExtensionXPCServer::make(delegate, queue, configuration);
    second->start();
    // Makes the attempt but does not reach its check, which is due probeDelay later.
    queue.runDue();
    second->stop();
    queue.advance(120);
    EXPECT_TRUE(later.matching("listener").empty());
    EXPECT_FALSE(std::filesystem::exists(configuration.socketPath));
}

// A listening server in this process, with applications in processes of their own.
struct ListeningServer : ::testing::Test {
    TemporaryFolder folder;
    LogCapture log;
    VirtualSerialQueue queue;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    ExtensionXPCServer::Configuration configuration = testing::serverConfiguration(folder);
    std::shared_ptr<ExtensionXPCServer> server;

    // Runs the attempt to listen without advancing to the probe check; the applications need just
    // the socket.
    void SetUp() override {
        server = ExtensionXPCServer::make(delegate, queue, configuration);
        server->start();
        queue.runDue();
    }
    void TearDown() override { server->stop(); }

    // Returns after the application has printed its reply, so the server already counts it as
    // registered. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<testing::ChildProcess> registeredApplication() {
        auto app = testing::startApplication(configuration);
        app->send("register");
        EXPECT_TRUE(app->waitForOutput("registered"));
        return app;
    }
};

TEST_F(ListeningServer, RegistrationRepliesTheHealthFlagAndANewerApplicationCutsOffTheOlder) {
    // The flag is flipped between two registrations on one connection, which shows that each reply
    // asks the delegate anew instead of repeating the first answer.
    delegate->healthy = false;
    auto first = testing::startApplication(configuration);
    first->send("register");
    EXPECT_EQ(first->waitForOutput("registered"), "registered 0");
    ASSERT_TRUE(log.waitFor("app registered (pid " + std::to_string(first->pid()) + ")"));

    delegate->healthy = true;
    first->send("register");  // the same connection again stays the application
    // Passes over the first "registered" line, which would otherwise satisfy the wait at once.
    std::size_t seen = 1;
    EXPECT_EQ(first->waitForOutput("registered", &seen), "registered 1");

    auto second = testing::startApplication(configuration);
    second->send("register");
    EXPECT_EQ(second->waitForOutput("registered"), "registered 1");
    // The older application learns of its replacement by losing its connection, though it did
    // nothing itself.
    EXPECT_TRUE(first->waitForOutput("invalidated"));
    EXPECT_TRUE(server->hasClient());
    // SIGKILL leaves the application no chance to sign off, so the server has to notice the end of
    // the connection.
    second->kill(SIGKILL);
    ASSERT_TRUE(testing::eventually([&] { return !server->hasClient(); }));
    // Only the registered application's end counts; the replaced one's did not.
    ASSERT_TRUE(log.waitFor("app disconnected"));
    EXPECT_EQ(delegate->calls(), std::vector<std::string>{"app disconnected"});
    EXPECT_EQ(log.matching("app disconnected").size(), 1u);
}

TEST_F(ListeningServer, SendsEventsOnlyToTheRegisteredApplication) {
    FlowEvent event;
    event.id = UUID::random();
    event.remoteIP = "192.0.2.9";
    EXPECT_FALSE(server->sendFlowEvents(std::vector{event}, 0)) << "sent with nobody registered";

    // Connected but not registered: a connection alone must not bring it any events.
    auto bystander = testing::startApplication(configuration);
    auto app = registeredApplication();
    EXPECT_TRUE(server->sendFlowEvents(std::vector{event}, 0));
    const auto received = app->waitForOutput("events ");
    ASSERT_TRUE(received);
    // Cuts off the seven characters of "events " and leaves the JSON.
    const auto events = JSON::decode<std::vector<FlowEvent>>(JSON::bytesOf(received->substr(7)));
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(events->front().id, event.id);

    // Whatever the server sent the bystander would arrive before this reply.
    bystander->send("snapshot");
    EXPECT_EQ(bystander->waitForOutput("snapshot"), "snapshot []");
    for (const auto& line : bystander->outputLines()) EXPECT_EQ(line.find("events"), std::string::npos) << line;
}

// What gave way before the application connected is not its loss; what gives way afterwards
// is told with the next batch, each event once.
TEST_F(ListeningServer, TellsTheApplicationOfEventsLostWhileItWasConnected) {
    FlowEvent event;
    event.id = UUID::random();
    event.remoteIP = "192.0.2.9";
    auto app = registeredApplication();
    // The second argument is a running total, not the loss of this batch. The first batch after
    // registration sets the baseline at 500; then 540 gives "lost 40", 540 again gives no line,
    // and 541 gives "lost 1".
    EXPECT_TRUE(server->sendFlowEvents(std::vector{event}, 500));
    EXPECT_TRUE(server->sendFlowEvents(std::vector{event}, 540));
    EXPECT_TRUE(server->sendFlowEvents(std::vector{event}, 540));
    EXPECT_TRUE(server->sendFlowEvents(std::vector{event}, 541));
    // Serves as a fence: the reply comes after whatever was sent before it, so the lines read
    // below are complete.
    app->send("snapshot");
    ASSERT_TRUE(app->waitForOutput("snapshot"));
    std::vector<std::string> lost;
    for (const auto& line : app->outputLines()) {
        if (line.starts_with("lost ")) lost.push_back(line);
    }
    EXPECT_EQ(lost, (std::vector<std::string>{"lost 40", "lost 1"}));
}

TEST_F(ListeningServer, AsksTheApplicationAndRepliesOnceWhateverHappens) {
    PromptRequest request;
    request.flow.id = UUID::random();
    request.flow.remoteIP = "192.0.2.9";
    // Compared for equality below after a trip through JSON, as a whole number of seconds.
    request.deadline = Date{2'000'000'000};
    // Keeps a list rather than one answer, so a second reply would show. Each callback shares
    // ownership, because it may run on another thread and later than the call that made it.
    struct Replies {
        std::mutex mutex;
        std::vector<std::optional<PromptAnswer>> answers;
    };
    const auto ask = [&](const std::shared_ptr<Replies>& replies) {
        server->ask(request, [replies](std::optional<PromptAnswer> answer) {
            std::lock_guard lock(replies->mutex);
            replies->answers.push_back(std::move(answer));
        });
    };
    const auto answersOf = [](const std::shared_ptr<Replies>& replies) {
        std::lock_guard lock(replies->mutex);
        return replies->answers;
    };

    auto unanswered = std::make_shared<Replies>();
    ask(unanswered);  // nobody registered: no answer, at once
    // Checked without waiting, so the callback must have run before ask() returned.
    EXPECT_EQ(answersOf(unanswered), std::vector<std::optional<PromptAnswer>>{std::nullopt});

    auto app = registeredApplication();
    const PromptAnswer block{Action::deny, Lifetime::forever(), RemoteMatcher::host("ads.example")};
    testing::writeJSON(folder / "answer.json", block);
    app->send("answer " + (folder / "answer.json").string());
    ASSERT_TRUE(app->waitForOutput("answer set"));
    auto answered = std::make_shared<Replies>();
    ask(answered);
    ASSERT_TRUE(testing::eventually([&] { return !answersOf(answered).empty(); }));
    EXPECT_EQ(answersOf(answered), std::vector<std::optional<PromptAnswer>>{block});
    const auto asked = app->waitForOutput("ask ");
    ASSERT_TRUE(asked);
    // Cuts off the four characters of "ask " before decoding.
    const auto sent = JSON::decode<PromptRequest>(JSON::bytesOf(asked->substr(4)));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->flow.id, request.flow.id);
    EXPECT_EQ(sent->deadline, request.deadline);

    // JSON that breaks off after a key. An answer that cannot be decoded has to end the question
    // as "no answer" and not leave it open.
    testing::writeText(folder / "garbled.json", "{\"action\":");
    app->send("answer " + (folder / "garbled.json").string());
    // Starts past the first "answer set", so that line cannot satisfy this wait.
    std::size_t afterFirst = 2;
    ASSERT_TRUE(app->waitForOutput("answer set", &afterFirst));
    auto garbled = std::make_shared<Replies>();
    ask(garbled);
    ASSERT_TRUE(testing::eventually([&] { return !answersOf(garbled).empty(); }));
    EXPECT_EQ(answersOf(garbled), std::vector<std::optional<PromptAnswer>>{std::nullopt});

    // The application quits with the question open: no answer, exactly once.
    app->send("hold");
    ASSERT_TRUE(app->waitForOutput("holding"));
    auto abandoned = std::make_shared<Replies>();
    ask(abandoned);
    std::size_t from = 1;
    ASSERT_TRUE(app->waitForOutput("ask ", &from));
    app->kill(SIGKILL);
    ASSERT_TRUE(testing::eventually([&] { return !answersOf(abandoned).empty(); }));
    // Leaves time for a wrongly repeated reply to arrive; the wait above ends with the first one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answersOf(abandoned), std::vector<std::optional<PromptAnswer>>{std::nullopt});
}

}  // namespace
}  // namespace tolva
