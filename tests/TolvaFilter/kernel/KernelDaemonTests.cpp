// The daemon on the kernel's queue, in a client namespace of its own, with filter-test-app as
// the application: prompts that hold real connects and datagrams, what its rules do when it is
// killed, and what it does when it starts again.

#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "kernel/KernelTestSupport.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "support/FilterTestSupport.h"
#include "support/RunningDaemon.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::DaemonRun;
using testing::NamespacePair;
using testing::RunningDaemon;
using KernelDaemonFixture = testing::KernelDaemonFixture;

// A rule that refuses every outbound connection to `port`.
Rule refusing(std::uint16_t port, Lifetime lifetime = Lifetime::forever(), Date createdAt = Date::now()) {
    Rule rule;
    rule.id = UUID::random();
    rule.port = PortRange{port, port};
    rule.action = Action::deny;
    rule.lifetime = lifetime;
    rule.createdAt = createdAt;
    return rule;
}

// The queue keepers of the daemon `pid` (the copies of itself it forks, one a queue), each with
// the number of descriptors it holds.
std::vector<std::size_t> keepersDescriptors(pid_t pid) {
    const auto process = [](pid_t id) { return std::filesystem::path("/proc") / std::to_string(id); };
    std::vector<std::size_t> counts;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process(pid) / "task", error)) {
        std::istringstream children(testing::readText(task.path() / "children"));
        for (pid_t child; children >> child;) {
            if (testing::readText(process(child) / "comm") != "tolva-filter\n") continue;
            const std::filesystem::directory_iterator descriptors(process(child) / "fd", error);
            counts.push_back(static_cast<std::size_t>(std::distance(begin(descriptors), end(descriptors))));
        }
    }
    return counts;
}

TEST_F(KernelDaemonFixture, APromptHoldsTheFlowUntilTheApplicationAnswers) {
    testing::CountingServer server(*pair_, {8080});
    const int udpServer = testing::boundServerSocket(*pair_, SOCK_DGRAM, 5300);
    RunningDaemon running(*pair_, folder);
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
        std::optional<FilterSettings> settings;  // pushed, else the default action is set to deny
        std::string ruleText;                    // in our rules once the stance is in force
        int ruleLines;
        int bypasses;  // queue rules that let flows leave the queue without the daemon
        int connect;   // what a connect gets once the daemon is killed
    };
    FilterSettings killSwitch;
    killSwitch.killSwitch = true;
    FilterSettings killSwitchDenying = killSwitch;
    killSwitchDenying.defaultAllow = false;
    const Case cases[] = {
        // The decision queue loses its bypass: new flows wait for a daemon that does not come.
        // (The reading queue keeps its own: an allowed connection goes on unread.)
        {"deny default", std::nullopt, "--queue-bypass", 2, 2, ETIMEDOUT},
        // Seven rules in each family refuse flows that no daemon decided (TCP, UDP and UDP-Lite
        // both ways, pings outbound); the queue lets them on to that refusal, whatever the
        // default action.
        {"kill switch", killSwitch, "! --mark", 14, 16, ECONNREFUSED},
        {"kill switch and deny default", killSwitchDenying, "! --mark", 14, 16, ECONNREFUSED},
    };
    testing::CountingServer server(*pair_, {8080});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder files;  // each case starts from the default settings
        RunningDaemon running(*pair_, files);
        ASSERT_TRUE(running.connectApplication());
        // Eight queue rules in each family (seven deciding, one reading), bypassed while the
        // default action is allow.
        EXPECT_EQ(testing::ruleLinesNaming("--queue-bypass"), 16);
        if (c.settings) {
            ASSERT_TRUE(running.push("settings", *c.settings));
        } else {
            ASSERT_TRUE(running.command("default deny", "sent default"));
        }
        ASSERT_TRUE(testing::eventually([&] { return testing::ruleLinesNaming(c.ruleText) == c.ruleLines; }));
        EXPECT_EQ(testing::ruleLinesNaming("--queue-bypass"), c.bypasses);
        EXPECT_EQ(testing::ruleLinesNaming("-j NFQUEUE"), 16);

        running.daemon().kill(SIGKILL);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 1s), c.connect);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 1s), c.connect);
    }
    EXPECT_EQ(server.accepted(8080), 0);
}

// With BPF, outbound datagrams and connects go to the queue by socket: three rules in each family
// write it (and the two that copy DNS answers count them), and a socket's exchange goes on once
// it is decided.
TEST_F(KernelDaemonFixture, WithBPFDatagramsAreDecidedBySocket) {
    const int server = testing::boundServerSocket(*pair_, SOCK_DGRAM, 5300);
    RunningDaemon running(*pair_, {.groupDir = folder.path(), .linkDir = folder.path(), .bpf = true});
    if (running.daemon().errorText().find("datagrams are decided by socket") == std::string::npos) {
        GTEST_SKIP() << "the daemon could not load its BPF programs: " << running.daemon().errorText();
    }
    EXPECT_EQ(testing::ruleLinesNaming("--object-pinned"), 10);
    const int client = testing::udpClient(NamespacePair::serverV4, 5300);
    for (const std::string datagram : {"one", "two", "three"}) {
        ASSERT_EQ(::send(client, datagram.data(), datagram.size(), 0), static_cast<ssize_t>(datagram.size()));
    }
    // All of them, though not always in order: one sent while the first are being let go passes
    // at once, since its socket is decided before they leave (else it would come back undecided).
    auto received = testing::receiveDatagrams(server, 3, 5s);
    std::ranges::sort(received);
    EXPECT_EQ(received, (std::vector<std::string>{"one", "three", "two"}));
    ::close(client);
    ::close(server);
}

TEST_F(KernelDaemonFixture, KilledItKeepsTheStanceAndRestartedItCleansUpAndEnforces) {
    testing::CountingServer server(*pair_, {8080});
    const int jumpsPerStart = 2;  // one into the outbound queue chain in each family

    auto running = std::make_unique<RunningDaemon>(*pair_, folder);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);

    // Killed: the rules stay, and with the default action allow new flows pass without it.
    running->daemon().kill(SIGKILL);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 5s), 0);

    // Started again: the leftovers are replaced, not doubled, and flows are its again.
    running = std::make_unique<RunningDaemon>(*pair_, folder);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);
    EXPECT_TRUE(testing::eventually([&] { return server.accepted(8080) == 3; }));

    // Stopped: nothing of ours is left.
    running->daemon().kill(SIGTERM);
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);
}

// Killed while a prompt holds a connect: the connect goes on at once by the stance (allow), not
// at its SYN's next retransmit, which the time held pushes away. The client here resends its SYN
// once, with no linear SYN timeouts, and the hold outlasts that resend: a SYN the kernel dropped
// with the daemon would fail the connect.
TEST_F(KernelDaemonFixture, KilledWhileHoldingAConnectItLetsItGoOnAtOnce) {
    // The client namespace's own setting; kernels without it have no linear timeouts.
    if (const std::filesystem::path linear = "/proc/sys/net/ipv4/tcp_syn_linear_timeouts"; exists(linear)) {
        testing::writeText(linear, "0");
    }
    testing::CountingServer server(*pair_, {8080});
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(running.command("hold", "holding"));

    // Each keeper holds its queue's socket and the pipe from the daemon, nothing else of the
    // daemon's (its lock, log or listening socket), also under the unit's system-call filter.
    EXPECT_TRUE(testing::eventually([&] {
        const auto keepers = keepersDescriptors(running.daemon().pid());
        return !keepers.empty() && std::ranges::all_of(keepers, [](std::size_t count) { return count == 2; });
    }));

    const auto address = testing::socketAddress(NamespacePair::serverV4, 8080);
    const int held = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(held, 0);
    const int resends = 1;
    ASSERT_EQ(::setsockopt(held, IPPROTO_TCP, TCP_SYNCNT, &resends, sizeof resends), 0);
    ASSERT_EQ(::connect(held, reinterpret_cast<const sockaddr*>(&address), testing::addressLength(address)), -1);
    ASSERT_EQ(errno, EINPROGRESS);
    std::size_t asked = 0;
    ASSERT_TRUE(running.app().waitForOutput("ask ", &asked));
    ASSERT_TRUE(testing::eventually([&] {
        tcp_info info{};
        socklen_t length = sizeof info;
        return ::getsockopt(held, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_retransmits >= resends;
    }));

    running.daemon().kill(SIGKILL);
    pollfd connected{held, POLLOUT, 0};
    EXPECT_EQ(::poll(&connected, 1, 10'000), 1);
    int error = -1;
    socklen_t length = sizeof error;
    ::getsockopt(held, SOL_SOCKET, SO_ERROR, &error, &length);
    EXPECT_EQ(error, 0) << std::strerror(error);
    ::close(held);
    EXPECT_TRUE(testing::eventually([&] { return server.accepted(8080) == 1; }));
}

TEST_F(KernelDaemonFixture, ItsFilesAreTheGroupsAloneAndFoldersItDidNotMakeKeepTheirModes) {
    // The socket folder is the test's own, open for reading; the shared folder is the daemon's.
    const auto socketFolder = folder / "run";
    std::filesystem::create_directory(socketFolder);
    ASSERT_EQ(::chmod(socketFolder.c_str(), 0755), 0);
    const auto shared = folder / "state";
    RunningDaemon running(*pair_, {.groupDir = shared, .linkDir = socketFolder});
    ASSERT_TRUE(running.connectApplication());
    testing::writeText(folder / "no-shields", "");
    ASSERT_TRUE(running.command("shields " + (folder / "no-shields").string(), "sent shields"));
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(shared / "shields.fsh"); }));

    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
    };
    EXPECT_EQ(modeOf(shared) & 0007, 0u) << "the shared folder is open to other users";
    EXPECT_EQ(modeOf(shared / "tolva.sqlite"), 0660u);
    EXPECT_EQ(modeOf(shared / "shields.fsh"), 0660u);
    EXPECT_EQ(modeOf(socketFolder), 0755u);
}

TEST_F(KernelDaemonFixture, TheApplicationProgramIsRefusedWithAPreloadedLibrary) {
    RunningDaemon running(*pair_, folder);
    // Any library will do: the loader maps it into the genuine program before its code runs.
    EXPECT_FALSE(running.connectApplication({"LD_PRELOAD=libm.so.6"}));
    EXPECT_TRUE(running.daemon().waitForError("LD_PRELOAD")) << running.daemon().errorText();
    EXPECT_TRUE(running.connectApplication());
}

TEST_F(KernelDaemonFixture, TheTwoQueuesComeFromTheOptionsAndMustDiffer) {
    // The reading queue's number as the decision queue: segments being read would be taken for
    // new flows. The start is refused before anything is installed.
    RunningDaemon same(*pair_, {.groupDir = folder.path(), .linkDir = folder.path(), .options = {"--queue", "7048"}},
                       RunningDaemon::Start::refused);
    EXPECT_EQ(same.daemon().wait(), 2);
    EXPECT_TRUE(same.daemon().waitForError("same queue")) << same.daemon().errorText();
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);

    RunningDaemon running(
        *pair_,
        {.groupDir = folder.path(), .linkDir = folder.path(), .options = {"--queue", "7100", "--peek-queue", "7101"}});
    // Seven deciding rules and one reading rule in each family.
    EXPECT_EQ(testing::ruleLinesNaming("--queue-num 7100 "), 14);
    EXPECT_EQ(testing::ruleLinesNaming("--queue-num 7101 "), 2);
}

TEST_F(KernelDaemonFixture, ASecondDaemonChangesNothingOfTheRunningOnes) {
    testing::CountingServer server(*pair_, {8080});
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(running.push("rules", std::vector<Rule>{refusing(8080)}));
    ASSERT_TRUE(
        testing::eventually([] { return testing::connectWithin(NamespacePair::serverV4, 8080, 1s) == ECONNREFUSED; }));
    // A connect tried before the rule took hold may have passed; the server's thread counts it
    // a moment later.
    std::this_thread::sleep_for(500ms);
    const auto passedBefore = server.accepted(8080);

    auto elsewhere = NamespacePair::make();
    ASSERT_TRUE(elsewhere) << elsewhere.error();
    testing::TemporaryFolder otherFolder;
    const DaemonRun otherFolders{.groupDir = otherFolder.path(), .linkDir = otherFolder.path()};
    struct Case {
        std::string name;
        NamespacePair& where;
        DaemonRun run;
        std::string refusal;
    };
    const Case cases[] = {
        {"same namespace, same queue", *pair_, otherFolders, "owns the rules of this network namespace"},
        {"same namespace, other queues",
         *pair_,
         {.groupDir = otherFolder.path(),
          .linkDir = otherFolder.path(),
          .options = {"--queue", "7100", "--peek-queue", "7101"}},
         "owns the rules of this network namespace"},
        {"same folders, other namespace",
         **elsewhere,
         {.groupDir = folder.path(), .linkDir = folder.path()},
         "another filter uses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningDaemon second(c.where, c.run, RunningDaemon::Start::refused);
        EXPECT_EQ(second.daemon().wait(), 1);
        EXPECT_TRUE(second.daemon().waitForError(c.refusal)) << second.daemon().errorText();
        // The running daemon's rules are all there and it still decides.
        EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), 2);
        EXPECT_EQ(testing::ruleLinesNaming("--queue-num 7047 "), 14);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), ECONNREFUSED);
    }
    EXPECT_EQ(server.accepted(8080), passedBefore);
}

// Any user may bind the abstract name that marks a namespace's filter, and a filter runs as
// root: a user who holds the name keeps no filter from starting there.
TEST_F(KernelDaemonFixture, ANameHeldByAUserKeepsNoFilterFromStarting) {
    testing::ChildProcess squatter(
        "/usr/bin/ip", {"netns", "exec", pair_->clientName(), "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                        "--clear-groups", "/usr/bin/python3", "-c",
                        "import socket, sys\n"
                        "held = socket.socket(socket.AF_UNIX)\n"
                        "held.bind(b'\\0tolva-filter-rules')\n"
                        "print('bound', flush=True)\n"
                        "sys.stdin.read()\n"});
    ASSERT_TRUE(squatter.waitForOutput("bound")) << squatter.errorText();
    testing::CountingServer server(*pair_, {8080});
    RunningDaemon running(*pair_, folder);
    EXPECT_TRUE(running.daemon().waitForError("uid 65534 holds the name")) << running.daemon().errorText();
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(running.push("rules", std::vector<Rule>{refusing(8080)}));
    EXPECT_TRUE(
        testing::eventually([] { return testing::connectWithin(NamespacePair::serverV4, 8080, 1s) == ECONNREFUSED; }));
}

TEST_F(KernelDaemonFixture, ADatabaseThatCannotBeReadKeepsTheStance) {
    testing::CountingServer server(*pair_, {8080});
    FilterSettings killSwitch;
    killSwitch.killSwitch = true;
    FilterSettings denying;
    denying.defaultAllow = false;
    struct Case {
        std::string name;
        FilterSettings settings;
        std::string ruleText;  // in our rules while the stance is in force
        int ruleLines;
        int connect;  // what a connect gets from the restarted daemon
    };
    const Case cases[] = {
        // The test's server has a private address, which the kill switch leaves to the rules.
        {"kill switch", killSwitch, "! --mark", 14, 0},
        {"deny default", denying, "--queue-bypass", 2, ECONNREFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder files;
        {
            RunningDaemon running(*pair_, files);
            ASSERT_TRUE(running.connectApplication());
            ASSERT_TRUE(running.push("settings", c.settings));
            ASSERT_TRUE(testing::eventually([&] { return testing::ruleLinesNaming(c.ruleText) == c.ruleLines; }));
            EXPECT_EQ(running.daemon().kill(SIGTERM), 0);
        }
        for (const auto* journal : {"tolva.sqlite-wal", "tolva.sqlite-shm"}) std::filesystem::remove(files / journal);
        testing::writeText(files / "tolva.sqlite", "not a database, and never was one");

        RunningDaemon restarted(*pair_, files);
        EXPECT_EQ(restarted.registration(), "registered 0");
        EXPECT_EQ(testing::ruleLinesNaming(c.ruleText), c.ruleLines);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), c.connect);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 5s), c.connect);
    }
}

// /proc/stat as the machine gives it, with its boot time moved by `step` seconds: what a step of
// the wall clock does to every start time the kernel reports.
std::string procStatStepped(std::int64_t step) {
    auto text = JSON::textOf(testing::readBytes("/proc/stat"));
    const auto at = text.find("\nbtime ") + 7;
    const auto end = text.find('\n', at);
    return text.replace(at, end - at, std::to_string(std::stoll(text.substr(at, end - at)) + step));
}

TEST_F(KernelDaemonFixture, ARuleUntilItsProgramQuitsHoldsWhateverTheWallClockDoes) {
    testing::CountingServer server(*pair_, {8080});
    // The daemons see /proc/stat through a copy bound over it in a mount namespace of their own.
    const auto stat = folder / "proc-stat";
    testing::writeText(stat, procStatStepped(0));
    const DaemonRun run{.groupDir = folder / "state",
                        .linkDir = folder / "run",
                        .launcher = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                     "mount --bind \"$0\" /proc/stat && exec \"$@\"", stat.string()}};
    testing::ChildProcess program("/bin/sleep", {"60"});
    const auto refused = [] { return testing::connectWithin(NamespacePair::serverV4, 8080, 5s) == ECONNREFUSED; };

    auto running = std::make_unique<RunningDaemon>(*pair_, run);
    ASSERT_TRUE(running->connectApplication());
    ASSERT_TRUE(running->push("rules", std::vector<Rule>{refusing(8080, Lifetime::untilAppQuits(program.pid()))}));
    ASSERT_TRUE(testing::eventually(refused));

    // The wall clock steps an hour ahead: the program now seems to have started after its rule.
    testing::writeText(stat, procStatStepped(3600));
    EXPECT_TRUE(refused()) << "a clock step ended the rule of a running program";

    // A new run of the filter judges the rule first after the step.
    running->daemon().kill(SIGTERM);
    running = std::make_unique<RunningDaemon>(*pair_, run);
    EXPECT_TRUE(refused()) << "a clock step before a restart ended the rule of a running program";

    // The program quits: its rule is over.
    program.kill(SIGKILL);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);
}

// A prompt asks only as long as the filter holds its connect, whatever the settings allow: its
// countdown is how long the connect waits.
TEST_F(KernelDaemonFixture, APromptAsksNoLongerThanItsConnectIsHeld) {
    testing::CountingServer server(*pair_, {8080});
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    FilterSettings patient;
    patient.promptDeadline = 600;
    std::size_t logSeen = running.daemon().errorLines().size();
    ASSERT_TRUE(running.push("settings", patient));
    // "sent" only says the push left the application: the connect waits until the filter has it.
    ASSERT_TRUE(running.daemon().waitForError("settings updated", &logSeen)) << running.daemon().errorText();
    ASSERT_TRUE(running.command("hold", "holding"));

    const auto connected = Date::now();
    int held = -1;
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 0ms, &held), ETIMEDOUT);
    const auto ask = running.app().waitForOutput("ask ");
    ASSERT_TRUE(ask);
    const auto request = JSON::decode<PromptRequest>(JSON::bytesOf(std::string_view(*ask).substr(4)));
    ASSERT_TRUE(request);
    EXPECT_NEAR(request->deadline.secondsSince(connected), FilterSettings::longestPromptDeadline, 2);
    ::close(held);
}

}  // namespace
}  // namespace tolva
