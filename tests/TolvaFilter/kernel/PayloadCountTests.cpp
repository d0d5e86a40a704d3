#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <cstring>

#include "kernel/ConnectionReports.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketEnds.h"
#include "support/ClientNamespaceTest.h"
#include "support/FilterTestSupport.h"

namespace tolva {
namespace {

// The kernel's TCP counts hold the SYN and FINs as one byte each, once received or acknowledged.
TEST(PayloadCounts, ASocketsCountsLoseItsSYNAndFINs) {
    struct Case {
        const char* name;
        bool opened;
        bool finReceived;
        int closedFrom;
        std::uint64_t received, acked;
        SocketEnds::Payload payload;
    };
    const Case cases[] = {
        {"openedClosedSecond", true, true, TCP_LAST_ACK, 1001, 39, {1000, 37}},
        {"openedClosedFirstTheirFINCame", true, true, TCP_FIN_WAIT2, 1001, 39, {1000, 37}},
        {"openedClosedFirstAndLeft", true, false, TCP_FIN_WAIT2, 1000, 39, {1000, 37}},
        {"closedTogether", true, true, TCP_CLOSING, 1001, 39, {1000, 37}},
        {"acceptedClosedSecond", false, true, TCP_LAST_ACK, 38, 501, {37, 500}},
        {"resetAfterTheirFIN", true, true, TCP_CLOSE_WAIT, 1001, 38, {1000, 37}},
        {"resetWhileOpen", true, false, TCP_ESTABLISHED, 10, 38, {10, 37}},
        {"neverConnected", true, false, TCP_SYN_SENT, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketEnds::payload(c.received, c.acked, c.opened, c.finReceived, c.closedFrom), c.payload) << c.name;
    }
}

// Counts of tracked packets lose their headers: UDP's exactly; TCP's as Linux peers send them
// (timestamps on every packet, more options on the handshake's), and while the flow is open as
// large as most, so that an open flow's count never runs ahead of its final one.
TEST(PayloadCounts, TrackedPacketsLoseTheirHeaders) {
    PacketTuple udp4;
    udp4.protocol = 17;
    PacketTuple tcp4;
    tcp4.protocol = 6;
    PacketTuple tcp6 = tcp4;
    tcp6.family = PacketTuple::Family::ipv6;
    EXPECT_EQ(ConnectionReports::payload(128, 2, udp4, false), 128u - 2 * 28);
    // A SYN (60 bytes), then 14 packets of 52 bytes of headers carrying 100,000 bytes.
    EXPECT_EQ(ConnectionReports::payload(100'736, 14, tcp4, false), 100'000u);
    EXPECT_EQ(ConnectionReports::payload(100'800, 11, tcp6, false), 100'000u);
    EXPECT_EQ(ConnectionReports::payload(100'736, 14, tcp4, true), 100'736u - 14 * 60);
    EXPECT_EQ(ConnectionReports::payload(60, 1, tcp4, false), 0u);  // the handshake's packet alone
    EXPECT_EQ(ConnectionReports::payload(0, 0, udp4, false), 0u);
}

// The tuple of the TCP connection `fd` opened, as tracking names its original direction.
PacketTuple originalOf(int fd) {
    sockaddr_storage local{}, remote{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    length = sizeof remote;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length);
    PacketTuple tuple;
    tuple.protocol = 6;
    if (local.ss_family == AF_INET6) {
        const auto& from = reinterpret_cast<const sockaddr_in6&>(local);
        const auto& to = reinterpret_cast<const sockaddr_in6&>(remote);
        tuple.family = PacketTuple::Family::ipv6;
        std::memcpy(tuple.source.data(), &from.sin6_addr, 16);
        std::memcpy(tuple.destination.data(), &to.sin6_addr, 16);
        tuple.sourcePort = ntohs(from.sin6_port);
        tuple.destinationPort = ntohs(to.sin6_port);
    } else {
        const auto& from = reinterpret_cast<const sockaddr_in&>(local);
        const auto& to = reinterpret_cast<const sockaddr_in&>(remote);
        std::memcpy(tuple.source.data(), &from.sin_addr, 4);
        std::memcpy(tuple.destination.data(), &to.sin_addr, 4);
        tuple.sourcePort = ntohs(from.sin_port);
        tuple.destinationPort = ntohs(to.sin_port);
    }
    return tuple;
}

using PayloadCountsOnTheWire = testing::ClientNamespaceTest;

// The kernel's own counts of real connections, found by their ends once closed, once only, and in
// this namespace only: to the server namespace only the client's socket is this namespace's; over
// loopback the accepting socket is too, and counts the other way.
TEST_F(PayloadCountsOnTheWire, AClosedSocketsCountIsTakenOnceInItsOwnNamespace) {
    auto& pair = *pair_;
    auto loaded = SocketEnds::load();
    if (!loaded) GTEST_SKIP() << "the kernel refuses the socket byte program: " << loaded.error();
    auto& ends = **loaded;
    constexpr std::uint16_t port = 9100;
    constexpr std::size_t upload = 70'000, answer = 3'000;
    const SocketEnds::Payload opened{.received = answer, .sent = upload};
    const SocketEnds::Payload accepted{.received = upload, .sent = answer};

    struct Case {
        std::string server;
        bool loopback;
    };
    for (const auto& [server, loopback] :
         {Case{testing::NamespacePair::serverV4, false}, Case{testing::NamespacePair::serverV6, false},
          Case{"127.0.0.1", true}, Case{"::1", true}}) {
        SCOPED_TRACE(server);
        int listener = -1;
        if (loopback) {
            listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int off = 0;
            ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            auto address = testing::socketAddress("::", port);
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in6)), 0);
        } else {
            listener = testing::boundServerSocket(pair, SOCK_STREAM, port);
        }
        ASSERT_GE(listener, 0);
        PacketTuple original;
        {
            testing::ExchangeServer exchange(listener, upload, answer);
            int fd = -1;
            ASSERT_EQ(testing::connectWithin(server, port, std::chrono::seconds(5), &fd), 0);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            original = originalOf(fd);
            const std::string sent(upload, 'u');
            EXPECT_EQ(::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(upload));
            std::vector<char> received(answer);
            EXPECT_EQ(::recv(fd, received.data(), received.size(), MSG_WAITALL), static_cast<ssize_t>(answer));
            EXPECT_EQ(ends.take(original, true, {}), std::nullopt);  // still open
            ::close(fd);
        }

        std::optional<SocketEnds::Payload> taken;
        EXPECT_TRUE(testing::eventually([&] { return (taken = ends.take(original, true, {})).has_value(); }));
        EXPECT_EQ(taken, opened);
        EXPECT_EQ(ends.take(original, true, {}), std::nullopt);
        if (loopback) {
            EXPECT_TRUE(testing::eventually([&] { return (taken = ends.take(original, false, {})).has_value(); }));
            EXPECT_EQ(taken, accepted);
        } else {
            EXPECT_EQ(ends.take(original, false, {}), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace tolva
