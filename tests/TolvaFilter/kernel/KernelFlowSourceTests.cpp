// The kernel flow source on a real kernel: a client and a server namespace joined by a veth
// pair, the filter's rules and queue only in the client namespace.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <future>
#include <map>
#include <thread>

#include <sstream>

#include "ProcessCode.h"
#include "attribution/AuditToken.h"
#include "kernel/ConnectRecords.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketOwners.h"
#include "support/ClientNamespaceTest.h"
#include "support/FilterTestSupport.h"
#include "support/SpawnedProcess.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

constexpr std::uint16_t allowedPort = 8080;
constexpr std::uint16_t deniedPort = 8081;
constexpr std::uint16_t pausedPort = 8082;
constexpr std::uint16_t udpAllowedPort = 5300;
constexpr std::uint16_t udpDeniedPort = 5301;
constexpr std::uint16_t udpPausedPort = 5302;

class KernelFlowSourceTest : public testing::ClientNamespaceTest {
protected:
    void SetUp() override {
        ClientNamespaceTest::SetUp();
        if (setUpStopped()) return;
        server_ = std::make_unique<testing::CountingServer>(*pair_, std::vector{allowedPort, deniedPort, pausedPort});
        delegate_ = std::make_shared<testing::PortDelegate>(std::map<std::uint16_t, NewFlowVerdict>{
            {deniedPort, NewFlowVerdict::drop()},
            {pausedPort, NewFlowVerdict::pause()},
            {udpDeniedPort, NewFlowVerdict::drop()},
            {udpPausedPort, NewFlowVerdict::pause()},
        });
    }

    void TearDown() override {
        source_.reset();
        server_.reset();
        pair_.reset();  // leaves the client namespace and deletes both
    }

    // Starts a source in the client namespace; the error text, or empty.
    std::string start(FlowStance stance = {}, KernelFlowSource::Configuration configuration = {}) {
        source_ = std::make_unique<KernelFlowSource>(std::move(configuration));
        source_->setDelegate(delegate_);
        source_->setStance(stance);
        std::promise<std::optional<FlowSourceError>> started;
        source_->applySettings([&](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
        auto error = started.get_future().get();
        return error ? error->message : "";
    }

    std::unique_ptr<testing::CountingServer> server_;
    std::shared_ptr<testing::PortDelegate> delegate_;
    std::unique_ptr<KernelFlowSource> source_;
};

TEST_F(KernelFlowSourceTest, AllowedConnectsAndDeniedAreRefusedAtOnce) {
    ASSERT_EQ(start(), "");
    for (const auto* server : {NamespacePair::serverV4, NamespacePair::serverV6}) {
        SCOPED_TRACE(server);
        EXPECT_EQ(testing::connectWithin(server, allowedPort, 5s), 0);
        // A refusal, not a silent drop: a dropped SYN would leave the connect waiting.
        EXPECT_EQ(testing::connectWithin(server, deniedPort, 5s), ECONNREFUSED);
    }
    EXPECT_TRUE(testing::eventually([&] { return server_->accepted(allowedPort) == 2; }));
    EXPECT_EQ(server_->accepted(deniedPort), 0);

    const auto flows = delegate_->flowsTo(allowedPort, 2);
    ASSERT_EQ(flows.size(), 2u);
    const auto& first = flows[0]->description();
    EXPECT_EQ(first.direction, FlowDirection::outbound);
    EXPECT_EQ(first.socketProtocol, 6);
    EXPECT_EQ(first.remoteEndpoint, (FlowEndpoint{NamespacePair::serverV4, allowedPort}));
    EXPECT_EQ(flows[1]->description().remoteEndpoint, (FlowEndpoint{NamespacePair::serverV6, allowedPort}));
}

// A program that connects again from the port it just used (a busy one does within seconds,
// once its ports come round) opens a new connection: the filter decides it and hears of it, as
// it did of the first; only a retransmit of the first SYN would be answered from memory. The
// first may end by the program's reset or by the server's: after the server's, the connection
// tracker takes the next SYN from those ports for the old connection's, not for a new one, and a
// program denied meanwhile must be refused all the same.
TEST_F(KernelFlowSourceTest, AConnectionFromAPortJustUsedIsANewFlow) {
    ASSERT_EQ(start(), "");
    constexpr std::uint16_t resettingPort = 8083;
    const testing::ResettingServer resetting(*pair_, resettingPort);
    struct Case {
        const char* ending;
        std::uint16_t port;
        std::uint16_t clientPort;
        bool deniedAfterFirst;
    };
    std::map<std::uint16_t, std::size_t> decided;
    for (const auto& [ending, port, clientPort, deniedAfterFirst] :
         {Case{"the program resets", allowedPort, 41234, false}, Case{"the server resets", resettingPort, 41235, false},
          Case{"the server resets, then the program is denied", resettingPort, 41236, true}}) {
        SCOPED_TRACE(ending);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const bool denied = deniedAfterFirst && round == 1;
            if (denied) delegate_->setAnswer(port, NewFlowVerdict::drop());
            const int error =
                testing::connectFromPort(NamespacePair::serverV4, port, clientPort, port == resettingPort);
            EXPECT_EQ(error, denied ? ECONNREFUSED : 0) << std::strerror(error);
        }
        decided[port] += 2;
        EXPECT_EQ(delegate_->flowsTo(port, decided[port]).size(), decided[port]);
    }
    EXPECT_TRUE(testing::eventually([&] { return server_->accepted(allowedPort) == 2; }));
}

TEST_F(KernelFlowSourceTest, CurlSeesConnectionRefused) {
    ASSERT_EQ(start(), "");
    const auto url = [](std::uint16_t port) { return fmt::format("http://{}:{}/", NamespacePair::serverV4, port); };
    auto allowed = platform::runCommand({"/usr/bin/curl", "-sS", "--max-time", "10", url(allowedPort)});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 0) << allowed->output;
    EXPECT_EQ(allowed->output, "ok");
    // The reason shows in curl's account of the connect.
    auto denied = platform::runCommand({"/usr/bin/curl", "-sSv", "--max-time", "10", url(deniedPort)});
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 7) << denied->output;
    EXPECT_NE(denied->output.find("Connection refused"), std::string::npos) << denied->output;
}

TEST_F(KernelFlowSourceTest, DeniedDatagramsGetPortUnreachableAndTheAnswerIsRemembered) {
    ASSERT_EQ(start(), "");
    for (const auto* server : {NamespacePair::serverV4, NamespacePair::serverV6}) {
        SCOPED_TRACE(server);
        const int serverSocket = testing::boundServerSocket(*pair_, SOCK_DGRAM, udpAllowedPort);
        const int allowed = testing::udpClient(server, udpAllowedPort);
        ASSERT_EQ(::send(allowed, "hello", 5, 0), 5);
        EXPECT_EQ(testing::receiveDatagrams(serverSocket, 1, 5s), std::vector<std::string>{"hello"});

        const int denied = testing::udpClient(server, udpDeniedPort);
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_EQ(::send(denied, "x", 1, 0), 1);
            char buffer[8];
            EXPECT_EQ(::recv(denied, buffer, sizeof buffer, 0), -1);
            EXPECT_EQ(errno, ECONNREFUSED);
        }
        for (int fd : {serverSocket, allowed, denied}) ::close(fd);
    }
    // The second datagram of each denied flow was answered from memory. Each refusal came after
    // its datagram's verdict, so every flow the filter was asked about is already counted.
    EXPECT_EQ(delegate_->flowsTo(udpDeniedPort, 2).size(), 2u);
}

TEST_F(KernelFlowSourceTest, PausedConnectWaitsAndCompletesOnceWithTheAnswer) {
    ASSERT_EQ(start(), "");
    struct Case {
        const char* server;
        NewFlowVerdict answer;
        int expected;
    };
    const std::vector<Case> cases = {
        {NamespacePair::serverV4, NewFlowVerdict::allow(), 0},
        {NamespacePair::serverV6, NewFlowVerdict::drop(), ECONNREFUSED},
    };
    std::size_t asked = 0;
    for (const auto& [server, answer, expected] : cases) {
        SCOPED_TRACE(server);
        int fd = -1;
        EXPECT_EQ(testing::connectWithin(server, pausedPort, 0ms, &fd), ETIMEDOUT);
        const auto flows = delegate_->flowsTo(pausedPort, ++asked);
        ASSERT_EQ(flows.size(), asked);
        // Held: nothing reaches the server and the connect does not finish.
        pollfd ready{fd, POLLOUT, 0};
        EXPECT_EQ(::poll(&ready, 1, 1000), 0);
        flows.back()->resume(answer);
        ASSERT_EQ(::poll(&ready, 1, 5000), 1);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        EXPECT_EQ(error, expected);
        ::close(fd);
    }
    // The held SYN was the one attempt: the kernel did not retransmit it meanwhile.
    EXPECT_TRUE(testing::eventually([&] { return server_->accepted(pausedPort) == 1; }));
    EXPECT_EQ(server_->accepted(pausedPort), 1);
}

TEST_F(KernelFlowSourceTest, DatagramsThatFollowAPausedOneLeaveInOrderWithIt) {
    ASSERT_EQ(start(), "");
    const int serverSocket = testing::boundServerSocket(*pair_, SOCK_DGRAM, udpPausedPort);
    const int client = testing::udpClient(NamespacePair::serverV4, udpPausedPort);
    for (const auto* datagram : {"one", "two", "three"})
        ASSERT_GT(::send(client, datagram, std::strlen(datagram), 0), 0);
    const auto flows = delegate_->flowsTo(udpPausedPort);
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_TRUE(testing::receiveDatagrams(serverSocket, 1, 500ms).empty());
    flows.front()->resume(NewFlowVerdict::allow());
    EXPECT_EQ(testing::receiveDatagrams(serverSocket, 3, 5s), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(delegate_->flowsTo(udpPausedPort).size(), 1u);
    ::close(client);
    ::close(serverSocket);
}

TEST_F(KernelFlowSourceTest, DatagramsOfManyFlowsSentAtOnceArriveInOrderPerFlow) {
    ASSERT_EQ(start(), "");
    const int serverSocket = testing::boundServerSocket(*pair_, SOCK_DGRAM, udpAllowedPort);
    constexpr int flows = 8, each = 16;
    std::vector<int> clients;
    for (int flow = 0; flow < flows; ++flow)
        clients.push_back(testing::udpClient(NamespacePair::serverV4, udpAllowedPort));
    // Interleaved: first datagrams to decide, remembered answers and verdicts sent while more
    // packets wait all mix in the queue.
    for (int sequence = 0; sequence < each; ++sequence) {
        for (int flow = 0; flow < flows; ++flow) {
            const auto datagram = std::to_string(flow) + " " + std::to_string(sequence);
            ASSERT_GT(::send(clients[flow], datagram.data(), datagram.size(), 0), 0);
        }
    }
    const auto received = testing::receiveDatagrams(serverSocket, flows * each, 5s);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(flows * each));
    std::vector<int> last(flows, -1);
    for (const auto& datagram : received) {
        int flow = 0, sequence = 0;
        std::istringstream(datagram) >> flow >> sequence;
        ASSERT_TRUE(flow >= 0 && flow < flows) << datagram;
        EXPECT_EQ(sequence, last[flow] + 1) << "flow " << flow;
        last[flow] = sequence;
    }
    for (const int client : clients) ::close(client);
    ::close(serverSocket);
}

TEST_F(KernelFlowSourceTest, HoldsPastTheCapsAndTheTimeLimitFollowTheStance) {
    ASSERT_EQ(start({.defaultAllow = false}, {.heldPerFlow = 2, .maximumHold = 1}), "");
    const int serverSocket = testing::boundServerSocket(*pair_, SOCK_DGRAM, udpPausedPort);
    const int client = testing::udpClient(NamespacePair::serverV4, udpPausedPort);
    for (const auto* datagram : {"one", "two", "three"})
        ASSERT_GT(::send(client, datagram, std::strlen(datagram), 0), 0);
    ASSERT_EQ(delegate_->flowsTo(udpPausedPort).size(), 1u);
    // Never resumed: released after the limit with the stance's default, deny.
    char buffer[8];
    EXPECT_EQ(::recv(client, buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_TRUE(testing::receiveDatagrams(serverSocket, 1, 200ms).empty());
    const auto counters = source_->counters();
    EXPECT_EQ(counters.droppedHeld, 1u);
    EXPECT_EQ(counters.expiredHolds, 1u);
    // The flow says so: a resume from the filter now changes nothing, and the filter can report
    // what happened.
    const auto flow = delegate_->flowsTo(udpPausedPort).front();
    EXPECT_TRUE(flow->releasedBySource());
    EXPECT_EQ(source_->holdLimit(), 1);
    ::close(client);
    ::close(serverSocket);
}

// A UDP socket bound to a port that a closed socket used, sending to the same server while the
// connection tracking entry of that exchange lives: its datagrams are a new flow to decide.
TEST_F(KernelFlowSourceTest, ADatagramOfANewSocketOnAReusedPortIsDecided) {
    auto sockets = UndecidedSockets::load();
    if (!sockets) GTEST_SKIP() << "BPF socket programs unavailable: " << sockets.error();
    ASSERT_EQ(start({}, {.owners = std::make_shared<SocketOwners>(), .undecidedSockets = std::move(*sockets)}), "");
    const int server = testing::boundServerSocket(*pair_, SOCK_DGRAM, udpAllowedPort);
    const auto to = testing::socketAddress(NamespacePair::serverV4, udpAllowedPort);
    const auto sendFrom = [&](std::uint16_t localPort, const char* datagram) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        auto local = testing::socketAddress(NamespacePair::clientV4, localPort);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(sockaddr_in)), 0);
        EXPECT_GT(::sendto(fd, datagram, std::strlen(datagram), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof(sockaddr_in)),
                  0);
        return fd;
    };
    // The first socket's exchange: a datagram and its answer, so the entry is established.
    const int first = sendFrom(40123, "first");
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    char buffer[16];
    pollfd ready{server, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1);
    ASSERT_GT(::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length), 0);
    ASSERT_GT(::sendto(server, "answer", 6, 0, reinterpret_cast<sockaddr*>(&from), length), 0);
    ready = {first, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1);
    // The first socket's later datagrams were decided with it: they pass without a question.
    ASSERT_GT(::sendto(first, "again", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(sockaddr_in)), 0);
    ::close(first);
    EXPECT_EQ(testing::receiveDatagrams(server, 1, 5s), std::vector<std::string>{"again"});
    EXPECT_EQ(delegate_->flowsTo(udpAllowedPort).size(), 1u);

    const int second = sendFrom(40123, "second");
    EXPECT_EQ(delegate_->flowsTo(udpAllowedPort, 2).size(), 2u);
    ::close(second);
    ::close(server);
}

TEST_F(KernelFlowSourceTest, StopRemovesEveryRuleAndAStartCleansUpAfterACrash) {
    // What a killed daemon leaves: its rules, with the IPv4 jumps twice over.
    KernelRules leftover({.queueNumber = 7047});
    ASSERT_TRUE(leftover.install({}));
    auto again = platform::runCommand({"/usr/sbin/iptables-nft-restore", "--noflush"},
                                      {.input = leftover.restoreScript(PacketTuple::Family::ipv4, {}, true)});
    ASSERT_TRUE(again && again->status == 0);
    ASSERT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), 3);
    ASSERT_EQ(start(), "");
    // One jump into each chain, in each family.
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), 2);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT_DENY\n"), 2);
    source_->stop();
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, deniedPort, 5s), 0);
}

TEST_F(KernelFlowSourceTest, RefusesToRunWhenTheQueueCannotBeBoundAndLeavesNoRules) {
    auto taken = PacketQueue::open({.number = 7047});
    ASSERT_TRUE(taken) << taken.error();
    KernelRules leftover({.queueNumber = 7047});
    ASSERT_TRUE(leftover.install({}));
    const auto error = start();
    EXPECT_NE(error.find("bind the queue"), std::string::npos) << error;
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);
}

// Without a daemon reading the queue, the rules alone keep the user's stance.
TEST_F(KernelFlowSourceTest, WithoutTheDaemonTheRulesKeepTheStance) {
    struct Case {
        FlowStance stance;
        int expected;
    };
    const std::vector<Case> cases = {
        {{.defaultAllow = true}, 0},
        {{.defaultAllow = false}, ETIMEDOUT},
        {{.defaultAllow = true, .killSwitch = true}, ECONNREFUSED},
        {{.defaultAllow = false, .killSwitch = true}, ECONNREFUSED},
    };
    KernelRules rules({.queueNumber = 7047});
    for (const auto& [stance, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::make_pair(stance.defaultAllow, stance.killSwitch)));
        ASSERT_TRUE(rules.install(stance));
        // A connect that should pass gets the time a lost first SYN needs to be sent again.
        const auto wait = expected == ETIMEDOUT ? 1s : 5s;
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, allowedPort, wait), expected);
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, allowedPort, wait), expected);
    }
    rules.remove();
}

TEST_F(KernelFlowSourceTest, AStanceChangeAppliesWhileRunning) {
    ASSERT_EQ(start(), "");
    source_->setStance({.defaultAllow = true, .killSwitch = true});
    EXPECT_TRUE(testing::eventually([] { return testing::ruleLinesNaming("! --mark") > 0; }));
    // The daemon still answers: its allow passes the kill switch's refusal of undecided flows.
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, allowedPort, 5s), 0);
}

}  // namespace
}  // namespace tolva

namespace tolva {
namespace {

// The pid of a flow's token, and whether `ss` names the same process for a socket to `port`.
std::int32_t tokenPid(const SourceFlow& flow) {
    const auto& token = flow.description().processAuditToken;
    if (!token) return 0;
    const auto read = AuditToken::read(*token);
    return read ? read->pid : 0;
}

bool ssNames(const char* protocolOption, pid_t pid, std::uint16_t port) {
    auto listed = platform::runCommand({"/usr/bin/ss", protocolOption, "-anpe"});
    if (!listed) return false;
    std::istringstream lines(listed->output);
    std::string line;
    while (std::getline(lines, line)) {
        // An unconnected socket lists no peer port.
        const bool toPort =
            line.find(fmt::format(":{} ", port)) != std::string::npos || line.find("*:*") != std::string::npos;
        if (toPort && line.find(fmt::format("pid={},", pid)) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// For a TCP and a UDP client process of its own, that the flow's token names the process, as `ss`
// does.
// With `programs`, also that the flow carries the process's version as /proc gives it and the
// program it ran, as the file system describes that file.
void expectFlowsNameTheirProcesses(testing::PortDelegate& delegate, bool programs = false) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        std::uint16_t port;
        const char* ssOption;
        const char* program;
    };
    const std::vector<Case> cases = {
        {"tcp",
         {"/usr/bin/curl", "-s", "--max-time", "20", fmt::format("http://{}:{}/", NamespacePair::serverV4, pausedPort)},
         pausedPort,
         "-t",
         "/usr/bin/curl"},
        // An IPv6 socket whose packets are IPv4: its connect is noted under the IPv4 addresses.
        {"mapped",
         {"/usr/bin/python3", "-c",
          fmt::format("import socket, time\n"
                      "s = socket.socket(socket.AF_INET6)\n"
                      "s.connect(('::ffff:{}', {}))\n"
                      "time.sleep(20)",
                      NamespacePair::serverV4, allowedPort)},
         allowedPort,
         "-t",
         "/usr/bin/python3"},
        // An unconnected socket, and a process that forks nothing that could inherit it.
        {"udp",
         {"/usr/bin/python3", "-c",
          fmt::format("import socket, time\n"
                      "s = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)\n"
                      "s.sendto(b'x', ('{}', {}))\n"
                      "time.sleep(20)",
                      NamespacePair::serverV6, udpPausedPort)},
         udpPausedPort,
         "-u",
         "/usr/bin/python3"},
    };
    for (const auto& [name, command, port, ssOption, program] : cases) {
        SCOPED_TRACE(name);
        testing::SpawnedProcess client(command);
        const auto flows = delegate.flowsTo(port);
        ASSERT_EQ(flows.size(), 1u);
        EXPECT_EQ(tokenPid(*flows.front()), client.pid());
        EXPECT_TRUE(ssNames(ssOption, client.pid(), port));
        EXPECT_EQ(std::filesystem::read_symlink(fmt::format("/proc/{}/exe", tokenPid(*flows.front()))),
                  std::filesystem::canonical(program));
        const auto& description = flows.front()->description();
        if (programs) {
            const auto token = AuditToken::read(*description.processAuditToken);
            EXPECT_EQ(token->pidVersion, platform::LinuxProcessCode().version(client.pid()));
            const auto file = platform::FileIdentity::ofPath(program);
            ASSERT_TRUE(description.program && file);
            EXPECT_TRUE(description.program->isFile(*file));
            struct stat mounts {};
            ASSERT_EQ(::stat(fmt::format("/proc/{}/ns/mnt", client.pid()).c_str(), &mounts), 0);
            EXPECT_EQ(description.program->mountNamespace, mounts.st_ino);
        }
        flows.front()->resume(NewFlowVerdict::allow());
    }
}

TEST_F(KernelFlowSourceTest, FlowsNameTheProcessThatOwnsTheSocket) {
    auto owners = std::make_shared<SocketOwners>();
    ASSERT_EQ(start({}, {.owners = owners}), "");
    expectFlowsNameTheirProcesses(*delegate_);
    EXPECT_EQ(owners->counters().fromProc, 3u);
}

TEST_F(KernelFlowSourceTest, FlowsNameTheProcessThatConnectedAsTheConnectRecordsSawIt) {
    auto records = ConnectRecords::load();
    if (!records) GTEST_SKIP() << "BPF connect records unavailable: " << records.error();
    const bool programs = (*records)->readsPrograms();
    auto owners = std::make_shared<SocketOwners>(std::move(*records));
    ASSERT_EQ(start({}, {.owners = owners}), "");
    expectFlowsNameTheirProcesses(*delegate_, programs);
    EXPECT_EQ(owners->counters().fromRecords, 3u);
    // The connects' SYNs are found by their addresses, without the socket tables.
    EXPECT_EQ(owners->counters().fromConnects, 2u);
    EXPECT_EQ(owners->counters().fromProc, 0u);
}

}  // namespace
}  // namespace tolva
