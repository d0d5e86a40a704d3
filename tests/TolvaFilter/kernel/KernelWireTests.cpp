// What the filter reads from the wire on a real kernel: names from DNS answers (checked against
// tshark's decode of the same answers). A client and a server namespace joined by a veth pair;
// the filter, its rules and dnsmasq's clients in the client namespace, dnsmasq in the server one.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <sstream>

#include "ExecutedPrograms.h"
#include "attribution/IdentityResolver.h"
#include "foundation/ThreadSerialQueue.h"
#include "kernel/ConnectRecords.h"
#include "kernel/FilterOnKernel.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketEnds.h"
#include "kernel/SocketOwners.h"
#include "kernel/UndecidedSockets.h"
#include "provider/ProviderTestSupport.h"
#include "support/ClientNamespaceTest.h"
#include "support/DNSOverTLSRelay.h"
#include "support/Dnsmasq.h"
#include "support/Gate.h"
#include "support/QuietDelegate.h"
#include "support/SpawnedProcess.h"
#include "support/SystemResolver.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

constexpr std::uint16_t serverPort = 8080;
constexpr std::uint16_t exchangePort = 9000;
constexpr std::uint16_t echoPort = 9053;

// The filter over the kernel source in the client namespace, a TCP server and dnsmasq on demand.
class KernelWireTest : public testing::FilterOnKernelTest {
protected:
    void SetUp() override {
        FilterOnKernelTest::SetUp();
        if (setUpStopped()) return;
        server_ = std::make_unique<testing::CountingServer>(*pair_, std::vector{serverPort});
    }

    void TearDown() override {
        stopFilter();
        dnsmasq_.reset();
        server_.reset();
        FilterOnKernelTest::TearDown();
    }

    // dnsmasq answering for the server's names, ready when a query is answered.
    void startDNSServer(const std::vector<std::string>& records) {
        dnsmasq_ = std::make_unique<testing::Dnsmasq>(*pair_, folder_, records);
        ASSERT_TRUE(dnsmasq_->answering()) << "dnsmasq did not answer";
    }

    std::unique_ptr<testing::CountingServer> server_;
    std::unique_ptr<testing::Dnsmasq> dnsmasq_;
};

// The name of each address as the program that asked was told, by tshark's decode of the answers
// ("name<TAB>addresses"), once `count` answers were seen.
class AnswerCapture {
public:
    AnswerCapture(const testing::TemporaryFolder& folder, std::size_t count)
        : output_(folder / "answers.txt"), errors_(folder / "tshark.txt"), count_(count) {
        const auto command =
            "exec /usr/bin/tshark -i veth0 -n -l -f 'src port 53' -Y 'dns.flags.response == 1' "
            "-T fields -e dns.qry.name -e dns.a -e dns.aaaa > " +
            output_.string() + " 2> " + errors_.string();
        tshark_ = std::make_unique<testing::SpawnedProcess>(std::vector<std::string>{"/bin/sh", "-c", command});
    }

    // tshark says it is capturing a moment before it is: it is ready once it has seen the answer
    // to a probe, which is not counted.
    bool started() const {
        if (!testing::eventually(
                [&] { return testing::readText(errors_).find("Capturing on") != std::string::npos; })) {
            return false;
        }
        return testing::eventually([&] {
            platform::runCommand({"/usr/bin/dig", "+time=1", "+tries=1", std::string("@") + NamespacePair::serverV4,
                                  std::string(probe)});
            return testing::readText(output_).find(probe) != std::string::npos;
        });
    }

    // Address → the name tshark read for it.
    std::map<std::string, std::string> names() const {
        std::map<std::string, std::string> names;
        testing::eventually([&] {
            names.clear();
            std::istringstream lines(testing::readText(output_));
            std::string line;
            std::size_t answers = 0;
            while (std::getline(lines, line)) {
                if (line.starts_with(probe)) continue;
                ++answers;
                std::istringstream fields(line);
                std::string name, field;
                std::getline(fields, name, '\t');
                while (std::getline(fields, field, '\t')) {
                    std::istringstream addresses(field);
                    std::string address;
                    while (std::getline(addresses, address, ',')) {
                        if (!address.empty()) names[address] = name;
                    }
                }
            }
            return answers >= count_;
        });
        return names;
    }

private:
    static constexpr std::string_view probe = "probe.test";

    std::filesystem::path output_, errors_;
    std::size_t count_;
    std::unique_ptr<testing::SpawnedProcess> tshark_;
};

// Also with the socket match programs, as the daemon runs: they count the copies made, and a
// connect that finds every one of them read does not look for more. As in the daemon wherever
// BPF is on, the programs' execs are captured in both: dig has often exited by the time its
// answer is read, and without the capture it would be an unidentified program, whose answers
// name nothing.
TEST_F(KernelWireTest, NamesFromDNSAnswersOverUdpAndTcpNameTheConnectsThatFollow) {
    ASSERT_NO_FATAL_FAILURE(
        startDNSServer({"--cname=www.shop.test,edge.shop.test", "--cname=edge.shop.test,origin.shop.test",
                        "--host-record=origin.shop.test,10.77.0.2", "--host-record=api.shop.test,fd77::2"}));
    // dig's answers serve every program here, as a resolver service's do.
    const ResolverServices digAsAService(
        {{"/usr/bin/dig", {"dig.service"}, {}}},
        {.controlGroup = [](std::int32_t) -> std::optional<std::string> { return "/system.slice/dig.service"; },
         .userID = [](const std::string&) -> std::optional<std::uint32_t> { return std::nullopt; }});
    std::shared_ptr<UndecidedSockets> undecided;
    if (auto loaded = UndecidedSockets::load()) undecided = std::move(*loaded);
    // The kernel reports process events only in the first network namespace.
    pair_->leaveClient();
    auto executed = platform::ExecutedPrograms::start();
    ASSERT_TRUE(pair_->enterClient());
    if (!executed) GTEST_SKIP() << "process events unavailable: " << executed.error();
    const std::shared_ptr<const platform::ExecutedPrograms> programs = *executed;
    for (const bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "copies counted" : "copies not counted");
        if (counted && !undecided) GTEST_SKIP() << "BPF socket programs unavailable";
        KernelFlowSource::Configuration configuration;
        configuration.owners =
            std::make_shared<SocketOwners>(nullptr, "/proc", counted ? undecided : nullptr, programs);
        if (counted) configuration.undecidedSockets = undecided;
        ASSERT_NO_FATAL_FAILURE(startFilter(digAsAService, configuration, {}, programs));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            AnswerCapture capture(folder_, 2);
            ASSERT_TRUE(capture.started());
            const auto udp = platform::runCommand({"/usr/bin/dig", "+short", "@10.77.0.2", "www.shop.test", "A"});
            const auto tcp =
                platform::runCommand({"/usr/bin/dig", "+tcp", "+short", "@10.77.0.2", "api.shop.test", "AAAA"});
            ASSERT_TRUE(udp && tcp);
            EXPECT_NE(udp->output.find("10.77.0.2"), std::string::npos) << udp->output;
            EXPECT_NE(tcp->output.find("fd77::2"), std::string::npos) << tcp->output;
            EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, serverPort, 5s), 0);
            EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, serverPort, 5s), 0);

            const auto seen = capture.names();
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen.at("10.77.0.2"), "www.shop.test");  // the name asked for, not the CNAME's end
            EXPECT_EQ(seen.at("fd77::2"), "api.shop.test");
            const auto events = openedTo(serverPort, 2 * (round + 1));
            ASSERT_EQ(events.size(), 2u * (round + 1));
            for (const auto& event : events) {
                SCOPED_TRACE(event.remoteIP);
                EXPECT_EQ(event.resolvedHost, seen.at(event.remoteIP));
            }
        }
        EXPECT_EQ(source_->counters().lostCopies, 0u);
        // Every answer was counted as it was copied.
        if (counted) {
            EXPECT_GE(undecided->copiesMade().value_or(0), 6u);
        }
        stopFilter();
    }
}

TEST_F(KernelWireTest, NamesTheSystemResolverReportsNameTheConnectsThatFollow) {
    // The upstream answer holds only the CNAME: the resolver asks for its target itself. It asks
    // over TLS, so the wire shows no answer at all: the name can only come through its monitor.
    ASSERT_NO_FATAL_FAILURE(
        startDNSServer({"--cname=far.shop.test,far.cdn.test", "--address=/far.cdn.test/10.77.0.2"}));
    testing::DNSOverTLSRelay tls(*pair_, folder_);
    ASSERT_TRUE(tls.listening());
    auto resolver = testing::SystemResolver::make(folder_, NamespacePair::serverV4, tls.certificate());
    if (!resolver) GTEST_SKIP() << resolver.error();
    ASSERT_TRUE((*resolver)->start()) << (*resolver)->log();
    ASSERT_NO_FATAL_FAILURE(
        startFilter(ResolverServices(ResolverServices::debian()), {}, (*resolver)->monitorSocket()));
    ASSERT_TRUE((*resolver)->subscribed()) << (*resolver)->log();

    const auto answer = platform::runCommand({"/usr/bin/dig", "+short", "@127.0.0.53", "far.shop.test", "A"});
    ASSERT_TRUE(answer && answer->output.find("10.77.0.2") != std::string::npos) << (*resolver)->log();
    // The resolver reports a query just after it answers it; a connect that beats the report
    // goes unnamed, so the connect is made again until one carries the name.
    std::size_t connects = 0;
    EXPECT_TRUE(testing::eventually([&] {
        EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, serverPort, 5s), 0);
        const auto events = openedTo(serverPort, ++connects);
        return events.size() == connects && events.back().resolvedHost == "far.shop.test";
    }));
    EXPECT_LE(connects, 3u);
}

TEST_F(KernelWireTest, CopiesLostToAFullBufferAreCountedAndLogged) {
    testing::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startFilter({}, {.answerReceiveBuffer = 1}));
    // A flood of datagrams from port 53: every one is copied, far more than the buffer holds.
    const int client = testing::udpClient(NamespacePair::serverV4, 53);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(client, reinterpret_cast<sockaddr*>(&local), &length);
    const int server = testing::boundServerSocket(*pair_, SOCK_DGRAM, 53);
    const auto to =
        testing::socketAddress(NamespacePair::clientV4, ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port));
    const std::string datagram(1000, 'x');
    for (int sent = 0; sent < 500; ++sent) {
        ::sendto(server, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 testing::addressLength(to));
    }
    EXPECT_TRUE(testing::eventually([&] { return source_->counters().lostCopies > 0; }));
    EXPECT_TRUE(log.waitFor("inbound copies lost"));
    ::close(server);
    ::close(client);
}

TEST_F(KernelWireTest, AProgramsOwnDNSServerCannotNameAddressesForOtherPrograms) {
    // The attacker's program asks a server of its choosing, which names the address after a
    // site the user trusts; only its own flows may carry that name.
    ASSERT_NO_FATAL_FAILURE(startDNSServer({"--host-record=bank.test,10.77.0.2"}));
    ASSERT_NO_FATAL_FAILURE(startFilter({}));
    const auto script = R"(
import socket, struct
query = struct.pack('>HHHHHH', 0x1234, 0x0100, 1, 0, 0, 0) + b'\x04bank\x04test\x00' + struct.pack('>HH', 1, 1)
resolver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
resolver.settimeout(3)
resolver.sendto(query, ('10.77.0.2', 53))
resolver.recv(512)
socket.create_connection(('10.77.0.2', 8080), timeout=3).recv(64)
)";
    const auto attacker = platform::runCommand({"/usr/bin/python3", "-c", script});
    ASSERT_TRUE(attacker && attacker->status == 0) << (attacker ? attacker->output : "");
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, serverPort, 5s), 0);

    const auto events = openedTo(serverPort, 2);
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) {
        const bool attackers = event.app.path.find("python") != std::string::npos;
        SCOPED_TRACE(event.app.path);
        EXPECT_EQ(event.resolvedHost, attackers ? std::optional<std::string>("bank.test") : std::nullopt);
    }
}

// Seconds curl took to connect to the server, or a negative number when it did not.
double curlConnectSeconds() {
    const auto done = platform::runCommand(
        {"/usr/bin/curl", "-s", "-o", "/dev/null", "-m", "20", "-w", "%{time_connect}",
         std::string("http://") + NamespacePair::serverV4 + ":" + std::to_string(serverPort) + "/"});
    if (!done || done->status != 0) return -1;
    return std::stod(done->output);
}

// Working out a new program reads and checks its file. A user can make that file as large as it
// likes (a sparse copy of a packaged program, bound over its path in a mount namespace of its
// own): its checksum is not read past a limit, so it is not the package's program, and the
// flows of other programs never wait for it. Also the first flow after start, whose program is
// checked against a package index read in the background since the start. Prints both figures.
TEST_F(KernelWireTest, AHugeProgramHoldsUpNoOtherProgramsFlows) {
    ASSERT_NO_FATAL_FAILURE(startFilter({}));
    const double first = curlConnectSeconds();
    EXPECT_GE(first, 0);

    const std::filesystem::path python = std::filesystem::canonical("/usr/bin/python3");
    const auto huge = folder_ / "python-huge";
    std::filesystem::copy_file(python, huge);
    std::filesystem::resize_file(huge, 2ull << 30);
    const auto script = std::string("import socket; socket.create_connection(('") + NamespacePair::serverV4 + "', " +
                        std::to_string(serverPort) + "), timeout=20).recv(64)";
    testing::SpawnedProcess bound({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                   "mount --bind '" + huge.string() + "' '" + python.string() + "' && exec '" +
                                       python.string() + "' -c \"" + script + "\""});
    const double other = curlConnectSeconds();
    EXPECT_GE(other, 0);
    ::testing::Test::RecordProperty("first_connect_after_start_ms", std::to_string(first * 1000));
    ::testing::Test::RecordProperty("connect_beside_huge_program_ms", std::to_string(other * 1000));
    std::printf("first connect after start: %.1f ms; another program's connect beside a 2 GB program: %.1f ms\n",
                first * 1000, other * 1000);

    const auto events = eventsTo(serverPort, [&](const auto& found) {
        return std::ranges::any_of(found, [&](const FlowEvent& e) { return e.app.path == python.string(); });
    });
    const auto hugeFlow =
        std::ranges::find_if(events, [&](const FlowEvent& e) { return e.app.path == python.string(); });
    ASSERT_NE(hugeFlow, events.end());
    EXPECT_FALSE(hugeFlow->app.signingID);
    EXPECT_TRUE(hugeFlow->app.signatureInvalid);
}

// The filter, reached only once `gate` opens: the flows queued meanwhile wait in the kernel.
class HeldFilter final : public testing::QuietDelegate {
public:
    explicit HeldFilter(std::shared_ptr<FilterDataProvider> filter) : filter_(std::move(filter)) {}
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        gate.wait();
        return filter_->handleNewFlow(flow);
    }
    testing::Gate gate;

private:
    std::shared_ptr<FilterDataProvider> filter_;
};

// Programs that send one datagram and exit at once, all gone before the filter looks at their
// datagrams: each flow is still its program's, as the kernel noted the sender at the send and
// its program at the exec.
TEST_F(KernelWireTest, AShortLivedSendersDatagramIsItsProgramsFlow) {
    auto records = ConnectRecords::load();
    if (!records) GTEST_SKIP() << "BPF connect records unavailable: " << records.error();
    auto sockets = UndecidedSockets::load();
    if (!sockets) GTEST_SKIP() << "BPF socket programs unavailable: " << sockets.error();
    // The kernel reports process events only in the first network namespace.
    pair_->leaveClient();
    auto executed = platform::ExecutedPrograms::start();
    ASSERT_TRUE(pair_->enterClient());
    if (!executed) GTEST_SKIP() << "process events unavailable: " << executed.error();
    std::shared_ptr<UndecidedSockets> undecided = std::move(*sockets);
    ASSERT_NO_FATAL_FAILURE(
        startFilter({},
                    {.owners = std::make_shared<SocketOwners>(std::move(*records), "/proc", undecided, *executed),
                     .undecidedSockets = undecided},
                    {}, *executed));
    const auto held = std::make_shared<HeldFilter>(provider_);
    source_->setDelegate(held);
    const std::filesystem::path python = std::filesystem::canonical("/usr/bin/python3");
    constexpr std::uint16_t firstPort = 5400;
    constexpr int senders = 10;
    for (int i = 0; i < senders; ++i) {
        const auto sent = platform::runCommand(
            {python.string(), "-c",
             fmt::format("import socket\nsocket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b'x', ('{}', {}))",
                         NamespacePair::serverV4, firstPort + i)});
        ASSERT_TRUE(sent && sent->status == 0);
    }
    held->gate.open();
    for (int i = 0; i < senders; ++i) {
        SCOPED_TRACE(i);
        const auto events = openedTo(static_cast<std::uint16_t>(firstPort + i), 1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].app.path, python.string());
    }
}

// Any user can run the system's resolver program with a server of their choosing: its answers
// name addresses for its own flows only.
TEST_F(KernelWireTest, AResolverAnOrdinaryUserStartsCannotNameAddressesForOtherPrograms) {
    ASSERT_NO_FATAL_FAILURE(startDNSServer({"--host-record=allowed.test,10.77.0.2"}));
    ASSERT_NO_FATAL_FAILURE(startFilter(ResolverServices(ResolverServices::debian())));
    testing::SpawnedProcess rogue({"/usr/bin/setpriv", "--reuid=1234", "--regid=1234", "--clear-groups",
                                   "/usr/sbin/dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
                                   "--no-hosts", "--port=5353", "--listen-address=127.0.0.1", "--bind-interfaces",
                                   "--server=10.77.0.2", "--pid-file="});
    EXPECT_TRUE(testing::eventually([] {
        const auto answer = platform::runCommand(
            {"/usr/bin/dig", "+time=1", "+tries=1", "+short", "-p", "5353", "@127.0.0.1", "allowed.test"});
        return answer && answer->output.find("10.77.0.2") != std::string::npos;
    }));
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, serverPort, 5s), 0);

    const auto events = openedTo(serverPort, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].resolvedHost, std::nullopt);
}

bool hasKind(const std::vector<FlowEvent>& events, FlowEvent::Kind kind) {
    return std::ranges::any_of(events, [kind](const auto& event) { return event.kind == kind; });
}

TEST_F(KernelWireTest, ATcpFlowReportsItsCountsWhileOpenAndClosesWithItsPayload) {
    // Closed flows take their sockets' own counts, as the daemon's filter does: what tracking
    // counted, headers and all, is exact only while no packet carries more options than usual
    // (a loaded machine's exchanges get SACK blocks), and its arithmetic has tests of its own.
    auto ends = SocketEnds::load();
    if (!ends) GTEST_SKIP() << "the kernel refuses the socket byte program: " << ends.error();
    ASSERT_NO_FATAL_FAILURE(startFilter({}, {.statisticsInterval = 0.2, .socketEnds = std::move(*ends)}));
    for (const std::string server : {NamespacePair::serverV4, NamespacePair::serverV6}) {
        SCOPED_TRACE(server);
        const auto toServer = [&](const std::vector<FlowEvent>& found) {
            auto own = found;
            std::erase_if(own, [&](const auto& event) { return event.remoteIP != server; });
            return own;
        };
        testing::ExchangeServer exchange(testing::boundServerSocket(*pair_, SOCK_STREAM, exchangePort), 100'000, 5'000);
        int fd = -1;
        ASSERT_EQ(testing::connectWithin(server, exchangePort, 5s, &fd), 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string upload(100'000, 'u');
        ASSERT_EQ(::send(fd, upload.data(), upload.size(), MSG_NOSIGNAL), 100'000);
        std::vector<char> answer(5'000);
        ASSERT_EQ(::recv(fd, answer.data(), answer.size(), MSG_WAITALL), 5'000);

        // Open: statistics come from the periodic read of the table, a little short of the
        // payload (headers are taken as large as most while a flow is open).
        auto events = toServer(eventsTo(exchangePort, [&](const auto& found) {
            return std::ranges::any_of(toServer(found), [](const auto& event) {
                return event.kind == FlowEvent::Kind::stats && event.bytesIn > 4'000 && event.bytesIn <= 5'000 &&
                       event.bytesOut > 99'000 && event.bytesOut <= 100'000;
            });
        }));
        ASSERT_TRUE(hasKind(events, FlowEvent::Kind::stats));

        ::close(fd);
        events = toServer(eventsTo(
            exchangePort, [&](const auto& found) { return hasKind(toServer(found), FlowEvent::Kind::closed); }));
        const auto closed = std::ranges::find(events, FlowEvent::Kind::closed, &FlowEvent::kind);
        ASSERT_NE(closed, events.end());
        EXPECT_EQ(closed->bytesOut, 100'000u);
        EXPECT_EQ(closed->bytesIn, 5'000u);
    }
    EXPECT_TRUE(provider_->openFlows().empty());
}

TEST_F(KernelWireTest, AConnectionIsReportedClosedWhenItEndsNotAtTheNextReading) {
    // The table is read again only after the test: the close can come from its event alone.
    ASSERT_NO_FATAL_FAILURE(startFilter({}, {.statisticsInterval = 24 * 3600}));
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "closed in order");
        int fd = -1;
        ASSERT_EQ(testing::connectWithin(NamespacePair::serverV4, serverPort, 5s, &fd), 0);
        ASSERT_TRUE(testing::eventually([&] { return provider_->openFlows().size() == 1; }));
        if (reset) {
            // A zero linger time makes close() send a reset: the tracking entry goes straight to CLOSE.
            const linger abort{.l_onoff = 1, .l_linger = 0};
            ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
        } else {
            // The server answers and closes its side; reading to its end leaves only ours to close.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            testing::readUntilClosed(fd);
        }
        ::close(fd);
        ASSERT_TRUE(testing::eventually([&] { return provider_->openFlows().empty(); }));
    }
    const auto events = eventsTo(serverPort, [](const auto& found) {
        return std::ranges::count(found, FlowEvent::Kind::closed, &FlowEvent::kind) == 2;
    });
    EXPECT_EQ(std::ranges::count(events, FlowEvent::Kind::closed, &FlowEvent::kind), 2);
}

TEST_F(KernelWireTest, AUdpExchangeClosesWhenItsEntryIsDestroyed) {
    ASSERT_NO_FATAL_FAILURE(startFilter({}));
    const int echo = testing::boundServerSocket(*pair_, SOCK_DGRAM, echoPort);
    const int client = testing::udpClient(NamespacePair::serverV4, echoPort);
    ASSERT_EQ(::send(client, "ping", 4, 0), 4);
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    char buffer[16];
    const auto got = ::recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    ::sendto(echo, "pong!", 5, 0, reinterpret_cast<sockaddr*>(&from), length);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(testing::receiveDatagrams(client, 1, 2s).size(), 1u);
    ASSERT_TRUE(testing::eventually([&] { return provider_->openFlows().size() == 1; }));

    ASSERT_TRUE(platform::runCommand({"/usr/sbin/conntrack", "-D", "-p", "udp", "--dport", std::to_string(echoPort)}));
    const auto events = eventsTo(echoPort, [](const auto& found) { return hasKind(found, FlowEvent::Kind::closed); });
    const auto closed = std::ranges::find(events, FlowEvent::Kind::closed, &FlowEvent::kind);
    ASSERT_NE(closed, events.end());
    EXPECT_EQ(closed->bytesOut, 4u);  // the datagrams' payload
    EXPECT_EQ(closed->bytesIn, 5u);
    EXPECT_TRUE(provider_->openFlows().empty());
    ::close(client);
    ::close(echo);
}

TEST_F(KernelWireTest, LostConnectionEventsAreMadeGoodByReadingTheTableAgain) {
    // A receive buffer this small overflows at once under a burst of connections.
    ASSERT_NO_FATAL_FAILURE(startFilter({}, {.reportReceiveBuffer = 1, .statisticsInterval = 3600}));
    // On few busy cores the reader can keep up with one burst: bursts follow until one overflowed.
    constexpr int burst = 100;
    int connections = 0;
    for (int round = 0; round < 5 && source_->counters().lostReports == 0; ++round) {
        std::vector<std::thread> clients;
        for (int client = 0; client < burst; ++client) {
            clients.emplace_back([] { testing::connectWithin(NamespacePair::serverV4, serverPort, 5s); });
        }
        for (auto& client : clients) client.join();
        connections += burst;
        ASSERT_TRUE(testing::eventually([&] { return server_->accepted(serverPort) == connections; }));
    }

    const auto events = eventsTo(serverPort, [connections](const auto& found) {
        return std::ranges::count(found, FlowEvent::Kind::closed, &FlowEvent::kind) == connections;
    });
    EXPECT_EQ(std::ranges::count(events, FlowEvent::Kind::closed, &FlowEvent::kind), connections);
    EXPECT_GT(source_->counters().lostReports, 0u);
    EXPECT_EQ(source_->counters().reportedFlows, 0u);
    EXPECT_TRUE(provider_->openFlows().empty());
}

}  // namespace
}  // namespace tolva
