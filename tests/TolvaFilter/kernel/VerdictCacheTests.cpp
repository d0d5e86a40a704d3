// Verdicts answered in the kernel, at the connect or send, against the filter's queue: the real
// filter in-process, over the kernel source in the client namespace of a pair, with servers of
// its own on four addresses of the server side.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "Command.h"
#include "ProcessCode.h"
#include "attribution/AuditToken.h"
#include "json/JSON.h"
#include "kernel/ConnectRecords.h"
#include "kernel/FilterOnKernel.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketEnds.h"
#include "kernel/UndecidedSockets.h"
#include "kernel/VerdictCache.h"
#include "link/FilterStatus.h"
#include "support/ProgramIdentity.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

const std::vector<std::string> serverAddresses = {"10.77.0.2", "10.77.0.3", "10.77.0.4", "10.77.0.5"};
const std::vector<std::uint16_t> tcpPorts = {8080, 8081};
const std::vector<std::uint16_t> udpPorts = {9000, 9001};

// Answers each datagram to its addresses and ports with itself, from the address it came to, in
// the server namespace.
class EchoServer {
public:
    EchoServer(NamespacePair& pair, const std::vector<std::string>& addresses,
               const std::vector<std::uint16_t>& ports) {
        for (const auto& address : addresses) {
            for (const auto port : ports) {
                const int fd = pair.serverSocket(AF_INET, SOCK_DGRAM);
                const auto bound = testing::socketAddress(address, port);
                EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(sockaddr_in)), 0);
                sockets_.push_back({fd, POLLIN, 0});
            }
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                if (::poll(sockets_.data(), sockets_.size(), 100) <= 0) continue;
                for (const auto& socket : sockets_) {
                    if (!(socket.revents & POLLIN)) continue;
                    sockaddr_storage from{};
                    socklen_t length = sizeof from;
                    char buffer[64];
                    const auto got =
                        ::recvfrom(socket.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                    if (got > 0) ::sendto(socket.fd, buffer, got, 0, reinterpret_cast<sockaddr*>(&from), length);
                }
            }
        });
    }
    ~EchoServer() {
        stop_ = true;
        thread_.join();
        for (const auto& socket : sockets_) ::close(socket.fd);
    }

private:
    std::vector<pollfd> sockets_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// One new flow from this process: a TCP connect, or a connected UDP socket's datagram and its
// echo. Whether it got through.
struct Flow {
    std::string address;
    std::uint16_t port = 0;
    bool udp = false;

    bool passes() const {
        if (!udp) return testing::connectWithin(address, port, 5s) == 0;
        const auto to = testing::socketAddress(address, port);
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        bool passed = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), testing::addressLength(to)) == 0 &&
                      ::send(fd, "x", 1, 0) == 1;
        // A refusal comes back as an error on the socket (port unreachable).
        pollfd ready{fd, POLLIN, 0};
        char echo = 0;
        passed = passed && ::poll(&ready, 1, 5000) == 1 && ::recv(fd, &echo, 1, MSG_DONTWAIT) == 1;
        ::close(fd);
        return passed;
    }
};

Rule ruleOf(std::optional<AppIdentity> app, RemoteMatcher remote, Action action,
            std::optional<std::uint16_t> port = std::nullopt, NetProto proto = NetProto::any) {
    static int made = 0;
    Rule rule;
    rule.id = UUID::random();
    rule.app = std::move(app);
    rule.remote = std::move(remote);
    if (port) rule.port = PortRange{*port, *port};
    rule.proto = proto;
    rule.action = action;
    rule.createdAt = Date{1'700'000'000.0 + made++};
    return rule;
}

class VerdictCacheTest : public testing::FilterOnKernelTest {
protected:
    void SetUp() override {
        FilterOnKernelTest::SetUp();
        if (setUpStopped()) return;
        for (std::size_t i = 1; i < serverAddresses.size(); ++i) {
            const auto added = platform::runCommand(
                {"/usr/bin/ip", "-n", pair_->serverName(), "addr", "add", serverAddresses[i] + "/24", "dev", "veth0"});
            ASSERT_TRUE(added && added->status == 0);
        }
        // The queue refuses a datagram with a port-unreachable error to its own socket: many of
        // them in a row must not be held back by the limits on errors (this namespace's).
        testing::writeText("/proc/sys/net/ipv4/icmp_ratelimit", "0");
        testing::writeText("/proc/sys/net/ipv4/icmp_msgs_per_sec", "100000");
        testing::writeText("/proc/sys/net/ipv4/icmp_msgs_burst", "100000");
        tcp_ = std::make_unique<testing::CountingServer>(*pair_, tcpPorts);
        udp_ = std::make_unique<EchoServer>(*pair_, serverAddresses, udpPorts);
    }
    void TearDown() override {
        stopFilter();
        tcp_.reset();
        udp_.reset();
        FilterOnKernelTest::TearDown();
    }

    // The filter with the kernel's connect records and socket programs, answering verdicts in
    // the kernel when `answering` (its reader sleeping after `quietReads` reads found nothing).
    void startWith(bool answering, int quietReads = VerdictCache::defaultQuietReads) {
        auto sockets = UndecidedSockets::load();
        if (!sockets) GTEST_SKIP() << "BPF socket programs unavailable: " << sockets.error();
        std::shared_ptr<UndecidedSockets> undecided = std::move(*sockets);
        auto loaded = ConnectRecords::load(undecided.get());
        if (!loaded) GTEST_SKIP() << "BPF connect records unavailable: " << loaded.error();
        std::shared_ptr<ConnectRecords> records = std::move(*loaded);
        std::shared_ptr<VerdictCache> verdicts;
        if (answering) {
            auto made = VerdictCache::make(records, undecided, quietReads);
            if (!made) GTEST_SKIP() << "verdicts are not answered in the kernel here: " << made.error();
            verdicts = std::move(*made);
            verdicts_ = verdicts;
        }
        auto ends = SocketEnds::load();
        ASSERT_NO_FATAL_FAILURE(startFilter(ResolverServices(ResolverServices::debian()),
                                            {.socketEnds = ends ? std::move(*ends) : nullptr,
                                             .owners = std::make_shared<SocketOwners>(records, "/proc", undecided),
                                             .undecidedSockets = undecided,
                                             .verdicts = std::move(verdicts)}));
    }

    // Puts `rules` and the default action in force, as a push does, and waits until they are.
    void apply(std::vector<Rule> rules, bool defaultAllow) {
        FilterSettings settings;
        settings.defaultAllow = defaultAllow;
        settings.allowPlatformBinaries = false;
        settings.promptsEnabled = false;
        // Flows whose first bytes are read are judged again by them: none here.
        settings.inspection = {false, false, false};
        provider_->rulesDidChange(std::move(rules));
        provider_->settingsDidChange(std::move(settings));
        work_.sync([] {});
    }

    std::size_t eventsOfServers() {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::ranges::count_if(events_, [](const FlowEvent& event) {
            return (event.kind == FlowEvent::Kind::opened || event.kind == FlowEvent::Kind::blocked) &&
                   std::ranges::find(serverAddresses, event.remoteIP) != serverAddresses.end();
        }));
    }

    std::unique_ptr<testing::CountingServer> tcp_;
    std::unique_ptr<EchoServer> udp_;
    std::shared_ptr<VerdictCache> verdicts_;
};

// Random rule sets, each for a run of random flows: the verdicts answered in the kernel are the
// queue's, flow by flow, and every flow is shown.
TEST_F(VerdictCacheTest, AnswersWhatTheQueueAnswersForRandomFlowsAndRuleSets) {
    const AppIdentity self = testing::identityOfProcess(::getpid());
    const AppIdentity other{std::nullopt, std::nullopt, "/opt/other/bin/other"};
    constexpr int ruleSets = 20, flowsPerSet = 500;
    std::vector<std::string> described;
    const auto run = [&](bool answering) {
        std::mt19937 random(7);
        const auto pick = [&](const auto& choices) { return choices[random() % choices.size()]; };
        std::vector<bool> passed;
        startWith(answering);
        if (IsSkipped()) return passed;
        for (int set = 0; set < ruleSets; ++set) {
            std::vector<Rule> rules;
            for (int i = 0; i < 6; ++i) {
                const std::vector<RemoteMatcher> remotes = {RemoteMatcher::ip(pick(serverAddresses)),
                                                            RemoteMatcher::cidr("10.77.0.0/30"),
                                                            RemoteMatcher::cidr("10.77.0.4/30"), RemoteMatcher::any()};
                const std::vector<std::optional<std::uint16_t>> ports = {std::nullopt, 8080, 8081, 9000, 9001};
                const std::vector<NetProto> protocols = {NetProto::any, NetProto::tcp, NetProto::udp};
                const std::vector<std::optional<AppIdentity>> apps = {std::nullopt, self, other};
                rules.push_back(ruleOf(pick(apps), pick(remotes), random() % 2 ? Action::allow : Action::deny,
                                       pick(ports), pick(protocols)));
            }
            apply(std::move(rules), random() % 2 == 0);
            for (int i = 0; i < flowsPerSet; ++i) {
                const bool udp = random() % 2;
                const Flow flow{pick(serverAddresses), udp ? pick(udpPorts) : pick(tcpPorts), udp};
                passed.push_back(flow.passes());
                described.push_back(
                    fmt::format("set {} flow {}: {}:{} {}", set, i, flow.address, flow.port, udp ? "udp" : "tcp"));
            }
        }
        EXPECT_TRUE(testing::eventually([&] { return eventsOfServers() == passed.size(); })) << eventsOfServers();
        const auto counters = source_->counters();
        stopFilter();
        if (answering) {
            // Flows that a rule decided had, but for the first, a verdict decided before; those left
            // to the default action go to the queue each time.
            EXPECT_GT(counters.answeredFlows, passed.size() / 4);
            EXPECT_GT(counters.verdictMemory, 0u);
        }
        return passed;
    };
    const auto queued = run(false);
    if (IsSkipped()) return;
    const auto answered = run(true);
    ASSERT_EQ(queued.size(), answered.size());
    int differing = 0;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        if (queued[i] == answered[i]) continue;
        ++differing;
        ADD_FAILURE() << described[i] << (queued[i] ? " passed" : " was refused") << " through the queue only";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(std::ranges::count(queued, true), 0);
    EXPECT_GT(std::ranges::count(queued, false), 0);
}

// A deny added while connects run holds for every connect made once it is in force, though the
// kernel answered the same connect allowed a moment before.
TEST_F(VerdictCacheTest, ADenyAddedWhileConnectsRunHoldsForTheNextConnect) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const AppIdentity self = testing::identityOfProcess(::getpid());
    const Flow flow{"10.77.0.2", 8080};
    const auto allow = ruleOf(self, RemoteMatcher::any(), Action::allow);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        apply({allow}, true);
        ASSERT_TRUE(flow.passes());
        ASSERT_TRUE(flow.passes());
        // Connects race the push from other threads; each notes when it began and how it ended.
        std::atomic<bool> racing = true;
        std::atomic<std::chrono::steady_clock::time_point> inForce = std::chrono::steady_clock::time_point::max();
        std::atomic<int> passedLate = 0;
        std::vector<std::thread> racers;
        for (int t = 0; t < 3; ++t) {
            racers.emplace_back([&] {
                while (racing) {
                    const auto began = std::chrono::steady_clock::now();
                    if (flow.passes() && began > inForce.load()) ++passedLate;
                }
            });
        }
        apply({allow, ruleOf(self, RemoteMatcher::ip("10.77.0.2"), Action::deny, 8080)}, true);
        inForce = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(flow.passes());
        racing = false;
        for (auto& racer : racers) racer.join();
        EXPECT_EQ(passedLate.load(), 0);
    }
}

// A connect from ports whose last connection the server reset is decided, though the connection
// tracker takes its SYN for the old connection's: the kernel answers it from the verdict kept for
// the program, and once a deny is in force the queue refuses it. Each is shown.
TEST_F(VerdictCacheTest, AConnectFromPortsTheServerJustResetIsDecided) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    constexpr std::uint16_t resettingPort = 8083, clientPort = 41240;
    const testing::ResettingServer resetting(*pair_, resettingPort);
    const AppIdentity self = testing::identityOfProcess(::getpid());
    const auto allow = ruleOf(self, RemoteMatcher::any(), Action::allow);
    apply({allow}, true);
    // The first is the queue's, which keeps its verdict for the second.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(testing::connectFromPort("10.77.0.2", resettingPort, clientPort, true), 0) << round;
    }
    EXPECT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 1; }));
    apply({allow, ruleOf(self, RemoteMatcher::ip("10.77.0.2"), Action::deny, resettingPort)}, true);
    EXPECT_EQ(testing::connectFromPort("10.77.0.2", resettingPort, clientPort, true), ECONNREFUSED);
    const auto events = eventsTo(resettingPort, [](const auto& found) {
        return std::ranges::count(found, FlowEvent::Kind::opened, &FlowEvent::kind) >= 2 &&
               std::ranges::count(found, FlowEvent::Kind::blocked, &FlowEvent::kind) >= 1;
    });
    EXPECT_EQ(std::ranges::count(events, FlowEvent::Kind::opened, &FlowEvent::kind), 2);
    EXPECT_EQ(std::ranges::count(events, FlowEvent::Kind::blocked, &FlowEvent::kind), 1);
}

// A verdict kept for one program answers no other: a process allowed to connect that then runs
// another program connects as that one, which the default denies.
TEST_F(VerdictCacheTest, AVerdictKeptForOneProgramAnswersNoOtherProgram) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const auto python = testing::identityOf({"/usr/bin/python3", "-c", "import time; time.sleep(30)"});
    apply({ruleOf(python, RemoteMatcher::any(), Action::allow)}, false);
    const auto script = fmt::format(
        "import os, socket\n"
        "for _ in range(5):\n"
        "    socket.create_connection(('10.77.0.2', 8080), timeout=5).close()\n"
        "os.execv('/usr/bin/curl', ['curl', '-s', '-m', '5', 'http://10.77.0.2:8080/'])\n");
    for (int run = 0; run < 3; ++run) {
        const auto ran = platform::runCommand({"/usr/bin/python3", "-c", script}, {.timeout = 60s});
        ASSERT_TRUE(ran);
        EXPECT_NE(ran->status, 0) << "curl connected";
    }
    EXPECT_EQ(tcp_->accepted(8080), 15);
    EXPECT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 10; }));
}

// A TCP socket may connect again after a failed attempt: that is a new connection, decided anew.
// One whose failed attempt the kernel answered allowed, connecting again once a deny is in force
// (and a server listens), is refused.
TEST_F(VerdictCacheTest, ASocketThatConnectsAgainIsDecidedAgain) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const AppIdentity self = testing::identityOfProcess(::getpid());
    constexpr std::uint16_t port = 8083;  // nothing listens yet: each attempt is reset by the server
    const auto allow = ruleOf(self, RemoteMatcher::ip("10.77.0.2"), Action::allow);
    apply({allow}, false);
    ASSERT_EQ(testing::connectWithin("10.77.0.2", port, 5s), ECONNREFUSED);
    const auto address = testing::socketAddress("10.77.0.2", port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval ceiling{.tv_sec = 5, .tv_usec = 0};  // a connect's wait, should a SYN go unanswered
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &ceiling, sizeof ceiling);
    const auto attempt = [&] {
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), testing::addressLength(address)) == 0 ? 0
                                                                                                                : errno;
    };
    ASSERT_EQ(attempt(), ECONNREFUSED);
    // That attempt was the kernel's to answer.
    ASSERT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 1; }));
    const int listener = testing::boundServerSocket(*pair_, SOCK_STREAM, port);
    ASSERT_EQ(::listen(listener, 4), 0);
    apply({allow, ruleOf(self, RemoteMatcher::ip("10.77.0.2"), Action::deny, port)}, false);
    EXPECT_NE(attempt(), 0);
    ::close(fd);
    ::close(listener);
}

// A name learned for an address takes the verdicts kept for it out: the next flow goes to the
// queue, which now sees the name and the rule for it.
TEST_F(VerdictCacheTest, ANameLearnedForAnAddressEndsItsKeptVerdicts) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const AppIdentity self = testing::identityOfProcess(::getpid());
    apply({ruleOf(self, RemoteMatcher::any(), Action::allow),
           ruleOf(self, RemoteMatcher::host("named.test"), Action::deny)},
          true);
    const Flow flow{"10.77.0.3", 8080};
    ASSERT_TRUE(flow.passes());
    ASSERT_TRUE(flow.passes());
    EXPECT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 1; }));
    provider_->learnSystemNames({{"10.77.0.3", "named.test", 600}});
    EXPECT_FALSE(flow.passes());
}

// The flows the kernel answers are shown as the queue's are: opened with the rule that allowed
// them, then closed with their bytes.
TEST_F(VerdictCacheTest, AnsweredFlowsAreShownWithTheirRuleAndBytes) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const auto allow = ruleOf(testing::identityOfProcess(::getpid()), RemoteMatcher::ip("10.77.0.2"), Action::allow);
    apply({allow}, false);
    // A server that reads each connection to its end, so that every byte sent is taken.
    const int listener = testing::boundServerSocket(*pair_, SOCK_STREAM, 8082);
    ASSERT_EQ(::listen(listener, 8), 0);
    std::thread reader([listener] {
        for (int accepted = 0; accepted < 5; ++accepted) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            testing::readUntilClosed(client);
            ::close(client);
        }
    });
    // Whatever the test's end, the reader stops: a listener shut down accepts no more.
    const auto stopReader =
        std::unique_ptr<std::thread, std::function<void(std::thread*)>>(&reader, [listener](auto* thread) {
            ::shutdown(listener, SHUT_RDWR);
            thread->join();
            ::close(listener);
        });
    for (int i = 0; i < 5; ++i) {
        int fd = -1;
        ASSERT_EQ(testing::connectWithin("10.77.0.2", 8082, 5s, &fd), 0);
        const std::string bytes(100, 'b');
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), 100);
        ::close(fd);
    }
    EXPECT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 4; }));
    const auto opened = openedTo(8082, 5);
    ASSERT_EQ(opened.size(), 5u);
    for (const auto& event : opened) EXPECT_EQ(event.matchedRuleID, allow.id);
    const auto closed = eventsTo(8082, [](const auto& events) {
        return std::ranges::count(events, FlowEvent::Kind::closed, &FlowEvent::kind) >= 5;
    });
    for (const auto& event : closed) {
        if (event.kind == FlowEvent::Kind::closed) {
            EXPECT_EQ(event.bytesOut, 100u);
        }
    }
}

// The filter's status counts what the kernel answered and what went to the queue instead, and
// what the kept verdicts take; a filter that answers nothing in the kernel says nothing of it.
TEST_F(VerdictCacheTest, TheStatusCountsAnsweredAndQueuedFlows) {
    ASSERT_NO_FATAL_FAILURE(startWith(true));
    const AppIdentity self = testing::identityOfProcess(::getpid());
    apply({ruleOf(self, RemoteMatcher::ip("10.77.0.2"), Action::allow),
           ruleOf(self, RemoteMatcher::ip("10.77.0.3"), Action::deny)},
          false);
    // The first flow to each is the queue's; the kernel answers the rest, allowed and refused.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE((Flow{"10.77.0.2", 8080}.passes()));
        EXPECT_FALSE((Flow{"10.77.0.3", 8080}.passes()));
    }
    ASSERT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows >= 4; }));
    const auto status = provider_->status();
    ASSERT_TRUE(status.verdictCache);
    EXPECT_EQ(status.verdictCache->hits, 4u);
    EXPECT_EQ(status.verdictCache->misses, 2u);
    EXPECT_EQ(status.verdictCache->entries, 2u);
    EXPECT_GT(status.verdictCache->memoryBytes, 0u);
    EXPECT_EQ(JSON::decode<FilterStatus>(JSON::encode(status)), status);

    stopFilter();
    ASSERT_NO_FATAL_FAILURE(startWith(false));
    EXPECT_FALSE(provider_->status().verdictCache);
}

// The reader of what the kernel answered sleeps without a timer once nothing comes; a flow
// answered then wakes it, and is shown, time after time.
TEST_F(VerdictCacheTest, AFlowAnsweredWhileTheReaderSleepsIsShown) {
    ASSERT_NO_FATAL_FAILURE(startWith(true, 1));
    apply({ruleOf(testing::identityOfProcess(::getpid()), RemoteMatcher::ip("10.77.0.2"), Action::allow)}, false);
    const Flow flow{"10.77.0.2", 8080};
    ASSERT_TRUE(flow.passes());  // the queue's, which keeps the verdict
    for (std::uint64_t answered = 1; answered <= 20; ++answered) {
        SCOPED_TRACE(answered);
        ASSERT_TRUE(testing::eventually([&] { return verdicts_->sleeping(); }));
        ASSERT_TRUE(flow.passes());
        ASSERT_TRUE(testing::eventually([&] { return source_->counters().answeredFlows == answered; }));
    }
}

}  // namespace
}  // namespace tolva
