/*
 * Checks whether a process can be shown to hold a socket to a given remote address. Most of the
 * checks run on a prepared folder laid out like /proc, where descriptor links give socket inodes
 * and the tables under "net" tie those inodes to remote addresses. The answer has three values:
 * true, false, and nothing when the question cannot be decided. A last test opens a real loopback
 * connection and asks the running kernel's own tables.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <fstream>

#include "SocketTables.h"
#include "support/TemporaryFolder.h"

namespace tolva::platform {
namespace {

using Kind = OpenSockets::Kind;

// A program's descriptors and its namespace's tables, as this machine's kernel writes them.
class ProgramSockets : public ::testing::Test {
protected:
    // Just a folder name in the prepared tree; no process with this number has to run.
    static constexpr std::int32_t pid = 4242;

    void SetUp() override {
        if constexpr (std::endian::native != std::endian::little)
            GTEST_SKIP() << "tables written for little-endian machines";
        const auto fd = folder_.path() / std::to_string(pid) / "fd";
        std::filesystem::create_directories(fd);
        std::filesystem::create_directories(fd.parent_path() / "net");
        // The number in brackets is the inode that links a descriptor to a table row. The tables
        // below also have a row with inode 900, which no descriptor here names.
        std::filesystem::create_symlink("socket:[501]", fd / "3");
        std::filesystem::create_symlink("socket:[502]", fd / "4");
        std::filesystem::create_symlink("/dev/null", fd / "5");
        std::filesystem::create_symlink("socket:[503]", fd / "6");
        // An address is the hex of a 32-bit word in the machine's byte order, so 077100CB is read
        // backwards as CB 00 71 07, which is 203.0.113.7. The port is plain hex: 1F90 is 8080.
        write("tcp",
              "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
              // 10.77.0.1:41000 connecting to 203.0.113.7:8080: the program's own.
              "   0: 01004D0A:A028 077100CB:1F90 02 00000001:00000000 01:00000064 00000002  1000        0 501 1\n"
              // Another program's socket to 198.51.100.1:443.
              "   1: 01004D0A:A029 016433C6:01BB 01 00000000:00000000 00:00000000 00000000  1000        0 900 1\n"
              "   2: 01004D0A:A02A 077100CB\n");  // cut short
        // An IPv6 address is four such words, each reversed by itself: B80D0120 gives 2001:0db8
        // and the last word, 05000000, gives the final 5.
        write("tcp6",
              "  sl  local_address                         remote_address                        st tx_queue rx_queue "
              "tr tm->when retrnsmt   uid  timeout inode\n"
              // An IPv6 socket connected to 2001:db8::5 port 443.
              "   0: 00000000000000000000000001000000:A02B B80D0120000000000000000005000000:01BB 01 00000000:00000000 "
              "00:00000000 00000000  1000        0 502 1\n");
        write("udp",
              "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref "
              "pointer drops\n"
              // Connected to the name server 10.77.0.2:53.
              "   0: 01004D0A:C350 02004D0A:0035 01 00000000:00000000 00:00000000 00000000  1000        0 503 2 0 0\n");
        // An empty table is readable and has no rows, which differs from a missing one: with it
        // the datagram questions can still be answered false.
        write("udp6", "");
    }

    void write(const std::string& table, std::string_view text) {
        std::ofstream(folder_.path() / std::to_string(pid) / "net" / table) << text;
    }

    testing::TemporaryFolder folder_;
};

TEST_F(ProgramSockets, AProgramHoldsTheSocketsOfItsOwnConnectionsOnly) {
    const ProcOpenSockets sockets(folder_.path());
    struct Case {
        Kind kind;
        const char* remote;
        std::uint16_t port;
        std::optional<bool> holds;
    };
    // Address and port must both match a row whose inode the program holds. Port 8081 fails on the
    // port alone, and text that is no address gives no answer instead of false.
    for (const auto& [kind, remote, port, holds] : std::vector<Case>{
             {Kind::stream, "203.0.113.7", 8080, true},
             {Kind::stream, "203.0.113.7", 8081, false},
             {Kind::stream, "198.51.100.1", 443, false},  // in the table, but another program's
             {Kind::stream, "2001:db8::5", 443, true},
             {Kind::datagram, "10.77.0.2", 53, true},
             {Kind::datagram, "10.77.0.3", 53, false},
             {Kind::stream, "not an address", 80, std::nullopt},
         }) {
        EXPECT_EQ(sockets.holdsSocketTo(pid, kind, remote, port), holds) << remote << " " << port;
    }
    // There is no folder for 4243, so nothing is known about that process.
    EXPECT_EQ(sockets.holdsSocketTo(pid + 1, Kind::stream, "203.0.113.7", 8080), std::nullopt);
}

TEST_F(ProgramSockets, AnUnconnectedDatagramSocketMaySendAnywhere) {
    // The remote address and port are all zero, so inode 503, held through descriptor 6, is not
    // tied to one peer. This IPv6 row also has to count for an IPv4 address.
    write("udp6",
          "  sl  local_address                         remote_address                        st tx_queue rx_queue "
          "tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
          "   0: 00000000000000000000000000000000:C351 00000000000000000000000000000000:0000 07 00000000:00000000 "
          "00:00000000 00000000  1000        0 503 2 0 0\n");
    std::filesystem::remove(folder_.path() / std::to_string(pid) / "net" / "udp");
    EXPECT_EQ(ProcOpenSockets(folder_.path()).holdsSocketTo(pid, Kind::datagram, "10.77.0.3", 53), std::nullopt)
        << "an IPv4 table that cannot be read says nothing";
    // With the table readable again but empty, the row in udp6 alone must lead to true.
    write("udp", "");
    EXPECT_EQ(ProcOpenSockets(folder_.path()).holdsSocketTo(pid, Kind::datagram, "10.77.0.3", 53), true);
}

// A connection of this process, found in the kernel's tables while its socket is open.
TEST(OpenSockets, FindsThisProcesssConnectionUntilItsSocketCloses) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays zero, so the kernel picks a free one at bind; getsockname then writes it into
    // the same structure, which connect uses below.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::uint16_t port = ntohs(address.sin_port);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes the connection from the listen backlog, so no accept call is needed.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const ProcOpenSockets sockets;
    EXPECT_EQ(sockets.holdsSocketTo(::getpid(), Kind::stream, "127.0.0.1", port), true);
    ::close(client);
    // The listener is still open on that port, but it is not connected to it as a remote end, so
    // it must not count. The same object is asked again, so it may not answer from what it read
    // before.
    EXPECT_EQ(sockets.holdsSocketTo(::getpid(), Kind::stream, "127.0.0.1", port), false);
    ::close(listener);
}

}  // namespace
}  // namespace tolva::platform
