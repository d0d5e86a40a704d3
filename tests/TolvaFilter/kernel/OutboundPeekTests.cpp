// Reading the first outbound bytes of allowed connections on a real kernel: a client and a
// server namespace, the filter's rules and queues only in the client namespace.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>

#include <cstring>
#include <future>
#include <sstream>
#include <thread>

#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "support/ClientNamespaceTest.h"
#include "support/FilterTestSupport.h"
#include "support/QuietDelegate.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

constexpr std::uint16_t readPort = 8443;
constexpr std::uint16_t peekQueue = 7048;

// Reads the outbound bytes of flows to `readPort`: asks for more until it has seen `wanted`
// bytes from offset 0, then drops the flow when they start with "EVIL", else lets the rest pass.
// With `wanted` 0 it passes whatever it is shown and asks for the next bytes (a plain-HTTP upload).
class ReadingDelegate final : public testing::QuietDelegate {
public:
    explicit ReadingDelegate(std::size_t wanted) : wanted_(wanted) {}

    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        if (flow->description().remoteEndpoint->port != readPort) return NewFlowVerdict::allow();
        return NewFlowVerdict::filterData(false, 0, true, 8192);
    }
    DataVerdict handleOutboundData(const SourceFlow&, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        shown_.emplace_back(offset, std::string(bytes.begin(), bytes.end()));
        if (wanted_ == 0) return DataVerdict::passAndPeek(bytes.size(), 8192);
        if (bytes.size() < wanted_) return DataVerdict::passAndPeek(0, 8192);
        return shown_.back().second.starts_with("EVIL") ? DataVerdict::drop() : DataVerdict::allow();
    }

    std::vector<std::pair<std::uint64_t, std::string>> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    const std::size_t wanted_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, std::string>> shown_;
};

// One connection accepted in the server namespace; keeps what it receives and how it ended.
class RecordingServer {
public:
    explicit RecordingServer(NamespacePair& pair) : listener_(testing::boundServerSocket(pair, SOCK_STREAM, readPort)) {
        ::listen(listener_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~RecordingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // The error that ended the connection (0 for an orderly close), once it ended.
    std::optional<int> ending() const {
        std::lock_guard lock(mutex_);
        return ending_;
    }

private:
    void serve() {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const timeval timeout{10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[65536];
        while (true) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            std::lock_guard lock(mutex_);
            if (got <= 0) {
                ending_ = got == 0 ? 0 : errno;
                break;
            }
            received_.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(client);
    }

    int listener_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string received_;
    std::optional<int> ending_;
};

// Packets the peek queue's rule has taken so far in the client namespace.
long peekedPackets(bool ipv6) {
    const auto listed = platform::runCommand(
        {ipv6 ? "/usr/sbin/ip6tables-nft" : "/usr/sbin/iptables-nft", "-w", "-t", "mangle", "-vxnL", "TOLVA_OUT"});
    if (!listed) return -1;
    std::istringstream lines(listed->output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("NFQUEUE num " + std::to_string(peekQueue)) == std::string::npos) continue;
        return std::stol(line);
    }
    return -1;
}

int connectedClient(const std::string& host) {
    int fd = -1;
    if (testing::connectWithin(host, readPort, 5s, &fd) != 0) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

class OutboundPeekTest : public testing::ClientNamespaceTest {
protected:
    void TearDown() override {
        source_.reset();
        pair_.reset();
    }

    void start(std::size_t wanted, double hold = 1) {
        delegate_ = std::make_shared<ReadingDelegate>(wanted);
        source_ = std::make_unique<KernelFlowSource>(
            KernelFlowSource::Configuration{.peekQueueNumber = peekQueue, .peekHold = hold});
        source_->setDelegate(delegate_);
        std::promise<std::optional<FlowSourceError>> started;
        source_->applySettings([&](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
        const auto error = started.get_future().get();
        ASSERT_FALSE(error) << error->message;
    }

    std::shared_ptr<ReadingDelegate> delegate_;
    std::unique_ptr<KernelFlowSource> source_;
};

TEST_F(OutboundPeekTest, AMessageWrittenInPiecesIsReadWholeAndTheRestStaysInTheKernel) {
    ASSERT_NO_FATAL_FAILURE(start(12));
    for (const auto* server : {NamespacePair::serverV4, NamespacePair::serverV6}) {
        SCOPED_TRACE(server);
        const bool ipv6 = std::string_view(server).find(':') != std::string_view::npos;
        RecordingServer recorder(*pair_);
        const int client = connectedClient(server);
        ASSERT_GE(client, 0);
        // Four bytes at least each: the queue's rule takes segments with that much data.
        for (const std::string_view piece : {"HELL", "O-WO", "RLD!"}) {
            ASSERT_EQ(::send(client, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
            std::this_thread::sleep_for(30ms);
        }
        ASSERT_TRUE(testing::eventually([&] { return recorder.received() == "HELLO-WORLD!"; }));
        // The first piece was shown alone (the kernel may join the later two while it is held).
        const auto shown = delegate_->shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front().second, "HELL");
        EXPECT_EQ(shown.back().first, 0u);
        EXPECT_EQ(shown.back().second, "HELLO-WORLD!");
        const auto queued = peekedPackets(ipv6);
        EXPECT_GE(queued, 2);

        // Allowed: the rest passes without a turn through the filter.
        const std::string rest(100'000, 'x');
        ASSERT_EQ(::send(client, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
        ::shutdown(client, SHUT_WR);
        EXPECT_TRUE(testing::eventually([&] { return recorder.ending() == 0; }));
        EXPECT_EQ(recorder.received().size(), 12 + rest.size());
        EXPECT_EQ(peekedPackets(ipv6), queued);
        EXPECT_EQ(delegate_->shown().size(), shown.size());
        ::close(client);
    }
    const auto counters = source_->counters();
    EXPECT_EQ(counters.peekedFlows, 2u);
    EXPECT_EQ(counters.unreadPeeks, 0u);
}

TEST_F(OutboundPeekTest, ADroppedFlowIsResetAtBothEnds) {
    ASSERT_NO_FATAL_FAILURE(start(4));
    RecordingServer recorder(*pair_);
    const int client = connectedClient(NamespacePair::serverV4);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "EVIL plans", 10, MSG_NOSIGNAL), 10);
    // The program learns at once; the server never sees the bytes and is reset, not left open.
    pollfd ready{client, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    char byte;
    EXPECT_EQ(::recv(client, &byte, 1, 0), -1);
    EXPECT_TRUE(errno == ECONNABORTED || errno == ECONNRESET) << std::strerror(errno);
    EXPECT_TRUE(testing::eventually([&] { return recorder.ending() == ECONNRESET; }));
    EXPECT_EQ(recorder.received(), "");
    const auto counters = source_->counters();
    EXPECT_EQ(counters.droppedPeeks, 1u);
    EXPECT_EQ(counters.notAborted, 0u);
    ::close(client);
}

TEST_F(OutboundPeekTest, AMessageThatNeverCompletesPassesAfterTheHoldLimit) {
    ASSERT_NO_FATAL_FAILURE(start(100, 0.3));
    RecordingServer recorder(*pair_);
    const int client = connectedClient(NamespacePair::serverV4);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "short", 5, MSG_NOSIGNAL), 5);
    EXPECT_TRUE(testing::eventually([&] { return recorder.received() == "short"; }));
    EXPECT_EQ(source_->counters().unreadPeeks, 1u);
    // Read no further: later bytes pass at once.
    ASSERT_EQ(::send(client, "more", 4, MSG_NOSIGNAL), 4);
    EXPECT_TRUE(testing::eventually([&] { return recorder.received() == "shortmore"; }));
    EXPECT_EQ(delegate_->shown().size(), 1u);
    ::close(client);
}

// Passes every byte it is shown and asks for the next ones, as for a plain-HTTP upload.
TEST_F(OutboundPeekTest, ALongUploadIsShownAWindowAtATimeInStreamOrder) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    RecordingServer recorder(*pair_);
    const int client = connectedClient(NamespacePair::serverV4);
    ASSERT_GE(client, 0);
    std::string upload;
    for (int i = 0; upload.size() < 50'000; ++i) upload += std::to_string(i) + ",";
    ASSERT_EQ(::send(client, upload.data(), upload.size(), MSG_NOSIGNAL), static_cast<ssize_t>(upload.size()));
    ::shutdown(client, SHUT_WR);
    ASSERT_TRUE(testing::eventually([&] { return recorder.ending() == 0; }));
    EXPECT_EQ(recorder.received(), upload);

    std::uint64_t next = 0;
    std::string seen;
    for (const auto& [offset, bytes] : delegate_->shown()) {
        EXPECT_EQ(offset, next);
        EXPECT_LE(bytes.size(), 8192u);
        next = offset + bytes.size();
        seen += bytes;
    }
    EXPECT_EQ(seen, upload);
    ::close(client);
}

// The mark conntrack lists for the one TCP entry to `port`, or nothing.
std::optional<std::uint32_t> connectionMark(std::uint16_t port) {
    const auto listed =
        platform::runCommand({"/usr/sbin/conntrack", "-L", "-p", "tcp", "--dport", std::to_string(port)});
    if (!listed || listed->status != 0) return std::nullopt;
    const auto at = listed->output.find("mark=");
    if (at == std::string::npos || listed->output.find("mark=", at + 1) != std::string::npos) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(listed->output.substr(at + 5)));
}

TEST_F(OutboundPeekTest, EndingTheReadingClearsOnlyItsBitOfTheConnectionMark) {
    ASSERT_NO_FATAL_FAILURE(start(4));
    // A bit of another program's (a VPN's) in the same connection mark.
    constexpr std::uint32_t foreign = 0x1;
    const auto marked =
        platform::runCommand({"/usr/sbin/iptables-nft", "-w", "-t", "mangle", "-A", "OUTPUT", "-p", "tcp", "--dport",
                              std::to_string(readPort), "-j", "CONNMARK", "--set-xmark", "0x1/0x1"});
    ASSERT_TRUE(marked && marked->status == 0);
    RecordingServer recorder(*pair_);
    const int client = connectedClient(NamespacePair::serverV4);
    ASSERT_GE(client, 0);
    const auto marks = *MarkBits::fromMask(MarkBits::defaultMask);
    EXPECT_EQ(connectionMark(readPort), foreign | marks.peek());
    ASSERT_EQ(::send(client, "GOOD", 4, MSG_NOSIGNAL), 4);
    ASSERT_TRUE(testing::eventually([&] { return recorder.received() == "GOOD"; }));
    EXPECT_TRUE(testing::eventually([&] { return connectionMark(readPort) == foreign; }));
    ::close(client);
}

TEST_F(OutboundPeekTest, ADatagramFlowIsJudgedOnItsFirstDatagram) {
    ASSERT_NO_FATAL_FAILURE(start(4));
    const int server = testing::boundServerSocket(*pair_, SOCK_DGRAM, readPort);
    ASSERT_GE(server, 0);
    const int good = testing::udpClient(NamespacePair::serverV4, readPort);
    const int evil = testing::udpClient(NamespacePair::serverV4, readPort);
    ASSERT_EQ(::send(good, "fine query", 10, 0), 10);
    ASSERT_EQ(::send(evil, "EVIL query", 10, 0), 10);
    EXPECT_EQ(testing::receiveDatagrams(server, 2, 2s), std::vector<std::string>{"fine query"});
    // Refused at once: the port-unreachable answer ends the program's wait.
    char byte;
    EXPECT_EQ(::recv(evil, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    const auto shown = delegate_->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(std::uint64_t{0}, std::string("fine query")));
    for (const int fd : {good, evil, server}) ::close(fd);
}

}  // namespace
}  // namespace tolva
