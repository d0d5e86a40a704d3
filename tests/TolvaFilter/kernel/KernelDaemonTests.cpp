// The daemon on the kernel's queue, in a client namespace of its own, with filter-test-app as
// the application: prompts that hold real connects and datagrams, what its rules do when it is
// killed, and what it does when it starts again.

#include <gtest/gtest.h>

#include "LinkAddress.h"
#include "kernel/KernelTestSupport.h"
#include "prompts/PromptAnswer.h"
#include "service/ExtensionXPCServer.h"
#include "settings/FilterSettings.h"
#include "support/FilterTestSupport.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

// The daemon run by `ip netns exec` in the client namespace of `pair`, its files in `folder`,
// and the application connected to it.
class RunningDaemon {
public:
    RunningDaemon(NamespacePair& pair, const testing::TemporaryFolder& folder) : folder_(folder) {
        daemon_ = std::make_unique<testing::ChildProcess>(
            "/usr/bin/ip",
            std::vector<std::string>{"netns", "exec", pair.clientName(), TOLVA_FILTER_PROGRAM, "--application",
                                     TOLVA_FILTER_TEST_APP, "--no-bpf"},
            std::vector<std::string>{"TOLVA_GROUP_DIR=" + folder.path().string(),
                                     "TOLVA_LINK_DIR=" + folder.path().string()});
        EXPECT_TRUE(daemon_->waitForError("filtering new flows")) << daemon_->errorText();
    }

    testing::ChildProcess& daemon() { return *daemon_; }
    testing::ChildProcess& app() { return *app_; }

    // Starts the application and registers it; false when the daemon does not take it.
    bool connectApplication() {
        const auto socket = platform::LinkAddress::forService(ExtensionXPCServer::serviceName(), folder_.path());
        app_ = std::make_unique<testing::ChildProcess>(
            TOLVA_FILTER_TEST_APP, std::vector<std::string>{socket->string(), TOLVA_FILTER_PROGRAM});
        app_->send("register");
        return app_->waitForOutput("registered", &appSeen_) == "registered 1";
    }
    // Sends a command and waits for the application's reply to it.
    std::optional<std::string> command(const std::string& line, std::string_view reply) {
        app_->send(line);
        return app_->waitForOutput(reply, &appSeen_);
    }
    // Answers the prompts asked so far with `answer`; false unless exactly `asks` were waiting.
    bool release(const PromptAnswer& answer, std::size_t asks) {
        const auto file = folder_ / "answer.json";
        testing::writeBytes(file, JSON::encode(answer));
        return command("release " + file.string(), "released") == "released " + std::to_string(asks);
    }

private:
    const testing::TemporaryFolder& folder_;
    std::unique_ptr<testing::ChildProcess> daemon_;
    std::unique_ptr<testing::ChildProcess> app_;
    std::size_t appSeen_ = 0;
};

struct KernelDaemonFixture : ::testing::Test {
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces and netfilter";
        auto made = NamespacePair::make();
        if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
        pair = std::move(*made);
        ASSERT_TRUE(pair->enterClient());
    }

    std::unique_ptr<NamespacePair> pair;
    testing::TemporaryFolder folder;
};

TEST_F(KernelDaemonFixture, APromptHoldsTheFlowUntilTheApplicationAnswers) {
    testing::CountingServer server(*pair, {8080});
    const int udpServer = testing::boundServerSocket(*pair, SOCK_DGRAM, 5300);
    RunningDaemon running(*pair, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(running.command("hold", "holding"));
    std::size_t asked = 0;
    const auto waitForAsk = [&] { return running.app().waitForOutput("ask ", &asked).has_value(); };
    const auto once = [](Action action) {
        return PromptAnswer{action, Lifetime::once(), RemoteMatcher::ip(NamespacePair::serverV4)};
    };

    // Answered after 3 s: the connect waits as long, then completes, and its SYN reached the
    // server once.
    int held = -1;
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 0ms, &held), ETIMEDOUT);
    ASSERT_TRUE(waitForAsk());
    pollfd connected{held, POLLOUT, 0};
    EXPECT_EQ(::poll(&connected, 1, 3000), 0) << "the connect completed before the answer";
    EXPECT_EQ(server.accepted(8080), 0);
    ASSERT_TRUE(running.release(once(Action::allow), 1));
    EXPECT_EQ(::poll(&connected, 1, 5000), 1);
    int error = -1;
    socklen_t length = sizeof error;
    ::getsockopt(held, SOL_SOCKET, SO_ERROR, &error, &length);
    EXPECT_EQ(error, 0);
    ::close(held);
    EXPECT_TRUE(testing::eventually([&] { return server.accepted(8080) == 1; }));

    // Denied: the waiting connect is refused.
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 0ms, &held), ETIMEDOUT);
    ASSERT_TRUE(waitForAsk());
    ASSERT_TRUE(running.release(once(Action::deny), 1));
    connected = {held, POLLOUT, 0};
    EXPECT_EQ(::poll(&connected, 1, 5000), 1);
    ::getsockopt(held, SOL_SOCKET, SO_ERROR, &error, &length);
    EXPECT_EQ(error, ECONNREFUSED);
    ::close(held);
    EXPECT_EQ(server.accepted(8080), 1);

    // Datagrams sent while the prompt waits arrive after the answer, in order.
    const int client = testing::udpClient(NamespacePair::serverV4, 5300);
    const std::vector<std::string> datagrams{"one", "two", "three"};
    for (const auto& datagram : datagrams) {
        ASSERT_EQ(::send(client, datagram.data(), datagram.size(), 0), static_cast<ssize_t>(datagram.size()));
    }
    ASSERT_TRUE(waitForAsk());
    EXPECT_TRUE(testing::receiveDatagrams(udpServer, 1, 500ms).empty());
    ASSERT_TRUE(running.release(once(Action::allow), 1));
    EXPECT_EQ(testing::receiveDatagrams(udpServer, 3, 5s), datagrams);
    ::close(client);
    ::close(udpServer);
}

TEST_F(KernelDaemonFixture, KilledItKeepsADenyDefaultAndTheKillSwitch) {
    struct Case {
        std::string name;
        std::function<void(RunningDaemon&)> push;
        std::string ruleText;  // in our rules once the stance is in force
        int ruleLines;
        int connect;  // what a connect gets once the daemon is killed
    };
    FilterSettings killSwitch;
    killSwitch.killSwitch = true;
    testing::writeJSON(folder / "kill-switch.json", killSwitch);
    const Case cases[] = {
        // The decision queue loses its bypass: new flows wait for a daemon that does not come.
        // (The reading queue keeps its own: an allowed connection goes on unread.)
        {"deny default", [](RunningDaemon& running) { running.command("default deny", "sent default"); },
         "--queue-bypass", 2, ETIMEDOUT},
        // Two protocols in two chains in each family refuse flows that no daemon decided.
        {"kill switch",
         [&](RunningDaemon& running) {
             running.command("settings " + (folder / "kill-switch.json").string(), "sent settings");
         },
         "! --mark", 8, ECONNREFUSED},
    };
    testing::CountingServer server(*pair, {8080});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder files;  // each case starts from the default settings
        RunningDaemon running(*pair, files);
        ASSERT_TRUE(running.connectApplication());
        // Five queue rules in each family (four deciding, one reading), bypassed while the
        // default action is allow.
        EXPECT_EQ(testing::ruleLinesNaming("--queue-bypass"), 10);
        c.push(running);
        ASSERT_TRUE(testing::eventually([&] { return testing::ruleLinesNaming(c.ruleText) == c.ruleLines; }));
        EXPECT_EQ(testing::ruleLinesNaming("-j NFQUEUE"), 10);

        running.daemon().kill(SIGKILL);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 1s), c.connect);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 1s), c.connect);
    }
    EXPECT_EQ(server.accepted(8080), 0);
}

TEST_F(KernelDaemonFixture, KilledItKeepsTheStanceAndRestartedItCleansUpAndEnforces) {
    testing::CountingServer server(*pair, {8080});
    const int jumpsPerStart = 2;  // one into the outbound queue chain in each family

    auto running = std::make_unique<RunningDaemon>(*pair, folder);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);

    // Killed: the rules stay, and with the default action allow new flows pass without it.
    running->daemon().kill(SIGKILL);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 5s), 0);

    // Started again: the leftovers are replaced, not doubled, and flows are its again.
    running = std::make_unique<RunningDaemon>(*pair, folder);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);
    EXPECT_TRUE(testing::eventually([&] { return server.accepted(8080) == 3; }));

    // Stopped: nothing of ours is left.
    running->daemon().kill(SIGTERM);
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);
}

}  // namespace
}  // namespace tolva
