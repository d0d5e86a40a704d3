// The filter reading TLS server names on a real kernel: openssl's client in the client
// namespace, its server in the server namespace, the provider on the kernel source, and tshark
// decoding the same ClientHello from a copy of the client's packets.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "foundation/ThreadSerialQueue.h"
#include "inspection/FlowInspectionTracker.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "provider/VerdictTestSupport.h"
#include "support/ClientNamespaceTest.h"
#include "support/SpawnedProcess.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

constexpr const char* threatHost = "threat.example.test";
// Kept as text because it goes into command lines twice: the iptables rule and tshark's interface
// name must use the same group, or the copy reaches nobody.
constexpr const char* nflogGroup = "4343";

// tshark ends its field with a line break, which would spoil a comparison with the bare host name.
// The cast matters because isspace is undefined for negative char values.
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// Waits for a spawned program to end by itself; false when it outlived `wait`.
bool endsWithin(pid_t pid, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // With WNOHANG, waitpid gives 0 while the program runs and its pid once it has ended, which
    // also reaps it. An error gives -1 and so counts as not ended until the deadline.
    while (::waitpid(pid, nullptr, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// openssl's client: one request after the handshake, then it waits for the server to close.
std::expected<platform::CommandResult, std::error_code> openSSLClient(const char* serverName) {
    // Standard input ends right after the request; without -ign_eof the client would shut the
    // connection at that point instead of reading the answer.
    return platform::runCommand(
        {"/usr/bin/openssl", "s_client", "-connect", "10.77.0.2:443", "-servername", serverName, "-ign_eof"},
        {.input = "GET / HTTP/1.0\r\n\r\n", .timeout = 20s});
}

class TLSInspectionWireTest : public testing::ClientNamespaceTest {
protected:
    void SetUp() override {
        ClientNamespaceTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this one
        // has to ask before it uses the namespaces.
        if (setUpStopped()) return;
        for (const auto* tool : {"/usr/bin/openssl", "/usr/bin/tshark"}) {
            if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        }

        const auto key = (folder_ / "key.pem").string(), certificate = (folder_ / "cert.pem").string();
        // A self-signed certificate is enough, as s_client reports a failed verification but goes
        // on. -nodes leaves the key unencrypted, so that the server starts without asking for a
        // passphrase.
        const auto certificateMade = platform::runCommand(
            {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-subj", "/CN=server", "-days", "1", "-keyout", key, "-out", certificate});
        ASSERT_TRUE(certificateMade && certificateMade->status == 0);
        server_ = std::make_unique<testing::SpawnedProcess>(
            std::vector<std::string>{"/usr/bin/ip", "netns", "exec", pair_->serverName(), "/usr/bin/openssl",
                                     "s_server", "-accept", "443", "-cert", certificate, "-key", key, "-www", "-quiet"},
            testing::SpawnedProcess::Group::own);
        // openssl needs a moment before it listens. This probe also goes to port 443, so it is
        // made before the filter starts and cannot be mistaken for a flow under test.
        ASSERT_TRUE(testing::eventually([] { return testing::connectWithin(NamespacePair::serverV4, 443, 1s) == 0; }));

        // eventTap is what fills sent_, the log from which the tests read every reported flow.
        provider_ = FilterDataProvider::make({.clock = clock_,
                                              .work = work_,
                                              .listenerQueue = listener_,
                                              .batcherQueue = batcher_,
                                              .source = source_,
                                              .identities = nullptr,
                                              .server = testing::serverConfiguration(folder_),
                                              .databaseLocation =
                                                  [file = folder_ / "tolva.sqlite"] {
                                                      return std::expected<std::filesystem::path, DatabaseError>(file);
                                                  },
                                              .eventTap = sent_.tap()});
        // The source gets its delegate before the start, so that there is a provider to ask from
        // the first flow on.
        source_.setDelegate(provider_);
        // startFilter reports through a callback; the promise turns that into a blocking wait. An
        // empty optional means that the filter started.
        std::promise<std::optional<FlowSourceError>> started;
        provider_->startFilter([&](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
        const auto error = started.get_future().get();
        ASSERT_FALSE(error) << error->message;
    }

    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, and provider_ is then still null. The
        // filter stops first and its queued work drains before the source stops; the server goes
        // before the pair whose namespace it runs in.
        if (provider_) provider_->stopFilter(0, [] {});
        work_.sync([] {});
        source_.stop();
        server_.reset();
        pair_.reset();
    }

    void enforce(bool enforcing) {
        // With a rule that allows everything, a block can come from the inspected name but not
        // from the rules.
        provider_->rulesDidChange({testing::everything(Action::allow)});
        provider_->settingsDidChange(testing::settingsWith([&](FilterSettings& settings) {
            settings.enforcing = enforcing;
            settings.threatDomains = {threatHost};
        }));
        // An empty job on the serial queue returns once the work queued ahead of it has run, so
        // connections made after enforce() meet the new rules and settings.
        work_.sync([] {});
    }

    // Opens a connection to the server's TLS port and resets it; returns once its close was
    // reported.
    void resetLaterConnection() {
        // Taken before connecting, so that the late close of an earlier flow is not mistaken for
        // this connection's.
        std::set<UUID> earlierFlows;
        for (const auto& event : sent_.events()) earlierFlows.insert(event.id);
        int fd = -1;
        ASSERT_EQ(testing::connectWithin(NamespacePair::serverV4, 443, 5s, &fd), 0);
        // Lingering for zero seconds makes close() send a reset rather than a FIN, so the
        // connection ends at once without the closing handshake.
        const linger abort{.l_onoff = 1, .l_linger = 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
        ASSERT_TRUE(testing::eventually([&] {
            return std::ranges::any_of(eventsOf(FlowEvent::Kind::closed),
                                       [&](const auto& event) { return !earlierFlows.contains(event.id); });
        }));
    }

    // The events of TCP flows to port 443 of `kind` that left by now.
    std::vector<FlowEvent> eventsOf(FlowEvent::Kind kind) const {
        // The order of the log is kept, so element 0 is the earliest event of that kind.
        std::vector<FlowEvent> found;
        for (const auto& event : sent_.events()) {
            if (event.kind == kind && event.remotePort == 443) found.push_back(event);
        }
        return found;
    }

    // Members are destroyed from the last to the first: the fixture lets go of provider_ before
    // the log, source, queues and clock it was made with, and the folder with the database goes
    // last.
    testing::TemporaryFolder folder_;
    SystemClock clock_;
    ThreadSerialQueue work_, listener_, batcher_;
    KernelFlowSource source_{KernelFlowSource::Configuration{}};
    testing::EventLog sent_;
    std::unique_ptr<testing::SpawnedProcess> server_;
    std::shared_ptr<FilterDataProvider> provider_;
};

TEST_F(TLSInspectionWireTest, AThreatNamedInTheHelloIsResetAtOnceAndReportedOnce) {
    enforce(true);
    // A copy of every client packet that carries data to port 443, taken before the filter's
    // queue holds it: the hello never reaches the wire.
    const auto capture = (folder_ / "hello.pcapng").string();
    // The length match counts the IP header too. A SYN of 60 bytes or a bare acknowledgement of 52
    // stays below 100, while a hello is well above it, so the first packet logged is the hello.
    const auto logged = platform::runCommand({"/usr/sbin/iptables-nft", "-w", "-t", "raw", "-A", "OUTPUT", "-p", "tcp",
                                              "--dport", "443", "-m", "length", "--length", "100:65535", "-j", "NFLOG",
                                              "--nflog-group", nflogGroup});
    ASSERT_TRUE(logged && logged->status == 0) << (logged ? logged->output : "");
    testing::SpawnedProcess tshark(
        {"/usr/bin/tshark", "-q", "-i", std::string("nflog:") + nflogGroup, "-c", "1", "-w", capture},
        testing::SpawnedProcess::Group::own);
    // The client must not start before the capture file has content, or its hello could be missed.
    // When the file does not exist yet, file_size returns the largest value, which is above 0, so
    // the error has to be checked as well.
    ASSERT_TRUE(testing::eventually([&] {
        std::error_code error;
        return std::filesystem::file_size(capture, error) > 0 && !error;
    })) << "tshark did not start capturing";

    // A hello that were dropped instead would leave the client waiting until its time-out.
    const auto client = openSSLClient(threatHost);
    ASSERT_TRUE(client);
    EXPECT_NE(client->status, 0) << client->output;
    // Zero bytes read shows that the cut came before any reply of the server got back to the
    // client.
    EXPECT_NE(client->output.find("SSL handshake has read 0 bytes"), std::string::npos) << client->output;

    // -c 1 ends tshark after one packet; waiting for that end means the capture is completely
    // written before it is read back.
    ASSERT_TRUE(endsWithin(tshark.pid(), 10s)) << "tshark saw no hello";
    // Error output is left out because tshark's warnings would otherwise mix with the field
    // compared below.
    const auto decoded = platform::runCommand(
        {"/usr/bin/tshark", "-r", capture, "-T", "fields", "-e", "tls.handshake.extensions_server_name"},
        {.captureErrors = false});
    ASSERT_TRUE(decoded && decoded->status == 0);
    ASSERT_EQ(trimmed(decoded->output), threatHost);

    ASSERT_TRUE(testing::eventually([&] { return !eventsOf(FlowEvent::Kind::blocked).empty(); }));
    // The client has ended, so a second report of its flow would leave before the close of a
    // later connection, which is reset at once and read from the same table's events.
    ASSERT_NO_FATAL_FAILURE(resetLaterConnection());
    // Read after the later connection's close, so a second report would be in the log by now. That
    // connection sent no hello and adds no block of its own.
    const auto blocked = eventsOf(FlowEvent::Kind::blocked);
    ASSERT_EQ(blocked.size(), 1u);
    // Fatal on purpose, as the next line dereferences the optional.
    ASSERT_TRUE(blocked[0].inspection);
    EXPECT_EQ(blocked[0].inspection->sni, trimmed(decoded->output));
    // The block is credited to inspection, not to the rule that allowed the flow at its start.
    EXPECT_EQ(blocked[0].matchedRuleID, RuleEngine::inspectionRuleID);
}

TEST_F(TLSInspectionWireTest, WithoutEnforcementTheConnectionWorksAndCarriesTheNote) {
    enforce(false);
    const auto client = openSSLClient(threatHost);
    ASSERT_TRUE(client);
    EXPECT_NE(client->output.find("Cipher is"), std::string::npos) << client->output;
    ASSERT_TRUE(testing::eventually([&] { return !eventsOf(FlowEvent::Kind::inspected).empty(); }));
    const auto inspected = eventsOf(FlowEvent::Kind::inspected);
    ASSERT_TRUE(inspected[0].inspection);
    EXPECT_EQ(inspected[0].inspection->sni, threatHost);
    // The reason is filled in although nothing was blocked; without enforcement it is a note on
    // the flow.
    EXPECT_EQ(inspected[0].inspection->blockedReason, "TLS server name is a known threat");
    // Checked after the inspected event has arrived, so the hello has been judged by then.
    EXPECT_TRUE(eventsOf(FlowEvent::Kind::blocked).empty());
}

// The first record a real openssl client sends with these extra arguments, as it would be sent.
std::string helloOfOpenSSL(const std::vector<std::string>& arguments) {
    // The script listens on a free port before it starts the client, then reads until one whole
    // record is there. Bytes 3 and 4 of the 5-byte header give the length: 0x02 0x00 means 512, so
    // it reads on until it holds 517 bytes. The server never answers.
    std::vector<std::string> command = {"/usr/bin/python3", "-c", R"(
import socket, subprocess, sys
server = socket.socket(); server.bind(("127.0.0.1", 0)); server.listen(1)
client = subprocess.Popen(["/usr/bin/openssl", "s_client", "-connect", "127.0.0.1:%d" % server.getsockname()[1]]
                          + sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
connection, _ = server.accept(); connection.settimeout(2); data = b""
while len(data) < 5 or len(data) < 5 + int.from_bytes(data[3:5], "big"):
    data += connection.recv(65536)
client.kill(); sys.stdout.buffer.write(data)
)"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto captured = platform::runCommand(command, {.captureErrors = false});
    // A failure gives an empty string, which the callers' size checks catch.
    return captured && captured->status == 0 ? captured->output : std::string();
}

// Sends `pieces` one write each to the server's TLS port and tells whether the connection was
// then cut by the filter.
::testing::AssertionResult isCutAfterSending(const std::vector<std::string_view>& pieces) {
    int fd = -1;
    if (testing::connectWithin(NamespacePair::serverV4, 443, 5s, &fd) != 0) return ::testing::AssertionFailure();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Without TCP_NODELAY the kernel may hold back a small piece while earlier data is
    // unacknowledged, and join it with the next.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (const auto piece : pieces) {
        // A connection cut before the last piece was written counts as a failure here.
        // MSG_NOSIGNAL turns the broken pipe into an error instead of a signal that would end the
        // test program.
        if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size())) {
            ::close(fd);
            return ::testing::AssertionFailure() << "send: " << std::strerror(errno);
        }
        std::this_thread::sleep_for(50ms);  // each piece its own segment
    }
    pollfd ready{fd, POLLIN, 0};
    // poll also returns for an error or hang-up, though POLLIN alone is asked for; a filter that
    // does nothing costs the full 10 seconds.
    const int polled = ::poll(&ready, 1, 10'000);
    char byte;
    const auto got = polled == 1 ? ::recv(fd, &byte, 1, 0) : 0;
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    // An orderly close gives 0 and a server's answer gives 1; neither counts as cut.
    if (polled == 1 && got == -1 && (error == ECONNABORTED || error == ECONNRESET))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "poll " << polled << ", recv " << got << ": " << std::strerror(error);
}

TEST_F(TLSInspectionWireTest, AHelloWrittenInThreePiecesIsStillRead) {
    enforce(true);
    const std::string hello = helloOfOpenSSL({"-servername", threatHost});
    // Guarantees that the cut at byte 105 lies inside the hello and leaves a third piece of more
    // than 95 bytes.
    ASSERT_GT(hello.size(), 200u);

    const std::string_view bytes = hello;
    // The first piece is just the record header: it announces a length but holds nothing of the
    // hello itself.
    EXPECT_TRUE(isCutAfterSending({bytes.substr(0, 5), bytes.substr(5, 100), bytes.substr(105)}));
    ASSERT_TRUE(testing::eventually([&] { return eventsOf(FlowEvent::Kind::blocked).size() == 1; }));
    EXPECT_EQ(eventsOf(FlowEvent::Kind::blocked)[0].inspection->sni, threatHost);
}

TEST_F(TLSInspectionWireTest, AHelloLongerThanOnePeekIsReadWhole) {
    enforce(true);
    std::string protocols = "h2";
    // Each name has 202 or 203 bytes, under the 255 that ALPN allows. With a length byte each, the
    // list takes 10 × 203 + 40 × 204 + 3 for h2 = 10193 bytes.
    for (int i = 0; i < 50; ++i) protocols += ",p" + std::to_string(i) + std::string(200, 'x');
    const std::string hello = helloOfOpenSSL({"-servername", threatHost, "-alpn", protocols});
    // Keeps the test meaningful should peekSize grow: a hello that fits into one peek would prove
    // nothing here.
    ASSERT_GT(hello.size(), FlowInspectionTracker::peekSize);

    EXPECT_TRUE(isCutAfterSending({hello}));
    ASSERT_TRUE(testing::eventually([&] { return eventsOf(FlowEvent::Kind::blocked).size() == 1; }));
    EXPECT_EQ(eventsOf(FlowEvent::Kind::blocked)[0].inspection->sni, threatHost);
}

}  // namespace
}  // namespace tolva
