#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Command.h"
#include "LinkConnection.h"
#include "LinkListener.h"
#include "support/LinkTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

namespace tolva::platform {
namespace {

using testing::Awaited;
using testing::bytes;
using testing::Collected;
using testing::SocketFolder;
using testing::text;
using testing::thisProgram;
using Bytes = std::vector<std::uint8_t>;
using Outcome = std::expected<Bytes, LinkError>;

// A listener in this process serving "echo" (replies with its payload), "hold" (keeps the
// reply for the test), "drop" (lets go of the reply), "twice" (replies two times) and the
// message "note". It takes frames of up to `frameLimit` bytes. With `gate`, it checks each new
// client only once the test opens the gate.
class LinkServer {
public:
    static constexpr std::uint32_t frameLimit = 64 * 1024;

    explicit LinkServer(const std::filesystem::path& socket,
                        std::optional<PeerRequirement> requirement = testing::requirementFor(thisProgram()),
                        Awaited<bool>* gate = nullptr)
        : listener_(socket) {
        listener_.setAcceptHandler([this, requirement, gate](const std::shared_ptr<LinkConnection>& connection) {
            if (gate) gate->wait();
            if (requirement) connection->setPeerRequirement(*requirement);
            connection->setMaxFrameSize(frameLimit);
            connection->setCallHandler("echo", [](Bytes payload, LinkReply reply) { reply.send(std::move(payload)); });
            connection->setCallHandler(
                "hold", [this](Bytes, LinkReply reply) { held.append(std::make_shared<LinkReply>(std::move(reply))); });
            connection->setCallHandler("drop", [](Bytes, LinkReply) {});
            connection->setCallHandler("twice", [this](Bytes, LinkReply reply) {
                secondReplyWentOut.set(reply.send(bytes("first")) && reply.send(bytes("second")));
            });
            connection->setMessageHandler("note", [this](Bytes payload) { notes.append(text(payload)); });
            connection->setInvalidationHandler([this] { clientsGone.append(true); });
            connections.append(connection);
            return true;
        });
        EXPECT_TRUE(listener_.resume());
    }
    // Connections outlive their listener: end them, and wait until none can call back into this
    // server any more.
    ~LinkServer() {
        listener_.invalidate();
        const auto accepted = connections.values();
        for (const auto& connection : accepted) connection->invalidate();
        clientsGone.waitFor(accepted.size());
    }

    Collected<std::shared_ptr<LinkReply>> held;
    Collected<std::string> notes;
    Collected<bool> clientsGone;
    Collected<std::shared_ptr<LinkConnection>> connections;
    Awaited<bool> secondReplyWentOut;

private:
    LinkListener listener_;
};

std::shared_ptr<LinkConnection> connectTo(
    const std::filesystem::path& socket,
    std::optional<PeerRequirement> requirement = testing::requirementFor(thisProgram())) {
    auto connection = LinkConnection::toSocket(socket);
    if (requirement) connection->setPeerRequirement(*requirement);
    connection->resume();
    return connection;
}

std::shared_ptr<Awaited<Outcome>> call(LinkConnection& connection, const std::string& method, Bytes payload = {}) {
    auto outcome = std::make_shared<Awaited<Outcome>>();
    connection.call(method, std::move(payload), [outcome](Outcome result) { outcome->set(std::move(result)); });
    return outcome;
}

std::optional<LinkError::Code> errorCode(const std::optional<Outcome>& outcome) {
    if (!outcome || *outcome) return std::nullopt;
    return outcome->error().code;
}

TEST(LinkConnection, MessagesAndCallsArriveInTheOrderSent) {
    SocketFolder folder;
    LinkServer server(folder.socket());
    auto client = connectTo(folder.socket());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(client->send("note", bytes(std::to_string(i))));
    const auto echoed = call(*client, "echo", bytes("after the notes"))->wait();

    ASSERT_TRUE(echoed && *echoed);
    EXPECT_EQ(text(**echoed), "after the notes");
    const auto notes = server.notes.values();
    ASSERT_EQ(notes.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(notes[i], std::to_string(i));
}

TEST(LinkConnection, EveryCallIsAnsweredExactlyOnce) {
    SocketFolder folder;
    LinkServer server(folder.socket());
    auto client = connectTo(folder.socket());

    auto dropped = call(*client, "drop");
    auto unknown = call(*client, "nonesuch");
    auto twice = call(*client, "twice");
    EXPECT_EQ(errorCode(dropped->wait()), LinkError::Code::replyDropped);
    EXPECT_EQ(errorCode(unknown->wait()), LinkError::Code::unknownMethod);
    const auto first = twice->wait();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(text(**first), "first");
    EXPECT_EQ(server.secondReplyWentOut.wait(), false);

    // A round trip later, no second answer has reached any reply handler.
    ASSERT_TRUE(call(*client, "echo")->wait());
    EXPECT_EQ(dropped->deliveries() + unknown->deliveries() + twice->deliveries(), 3);
}

TEST(LinkConnection, ALateReplyNeverReachesANewerConnection) {
    SocketFolder folder;
    LinkServer server(folder.socket());

    auto first = connectTo(folder.socket());
    auto firstOutcome = call(*first, "hold");
    const auto stale = server.held.waitFor(1).at(0);
    first->invalidate();
    EXPECT_EQ(errorCode(firstOutcome->wait()), LinkError::Code::connectionInvalid);
    server.clientsGone.waitFor(1);
    EXPECT_EQ(server.connections.values().at(0)->pendingReplyCount(), 0u);

    // The new connection numbers its calls from 1 again, like the first one did.
    auto second = connectTo(folder.socket());
    auto secondOutcome = call(*second, "hold");
    const auto fresh = server.held.waitFor(2).at(1);
    EXPECT_FALSE(stale->send(bytes("stale")));
    EXPECT_TRUE(fresh->send(bytes("fresh")));
    const auto answer = secondOutcome->wait();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(text(**answer), "fresh");
}

TEST(LinkConnection, ConnectionsThatCannotOpenEndWithAnError) {
    SocketFolder folder;
    LinkServer server(folder.socket());
    LinkServer picky(folder.socket("picky"), PeerRequirement("/bin/sh"));
    LinkServer careless(folder.socket("careless"), std::nullopt);

    const struct {
        const char* name;
        std::filesystem::path socket;
        std::optional<PeerRequirement> requirement;
        LinkError::Code code;
    } cases[] = {
        {"no listener", folder.socket("missing"), testing::requirementFor(thisProgram()),
         LinkError::Code::connectionInvalid},
        {"no requirement", folder.socket(), std::nullopt, LinkError::Code::peerRefused},
        {"server is another program", folder.socket(), PeerRequirement("/bin/sh"), LinkError::Code::peerRefused},
        {"server refuses us", folder.socket("picky"), testing::requirementFor(thisProgram()),
         LinkError::Code::connectionInvalid},
        {"server sets no requirement", folder.socket("careless"), testing::requirementFor(thisProgram()),
         LinkError::Code::connectionInvalid},
    };
    for (const auto& c : cases) {
        auto connection = LinkConnection::toSocket(c.socket);
        if (c.requirement) connection->setPeerRequirement(*c.requirement);
        Awaited<bool> invalidated;
        connection->setInvalidationHandler([&] { invalidated.set(true); });
        // Queued before the link opens: never written to a peer that fails the check.
        ASSERT_TRUE(connection->send("note", bytes(c.name)));
        auto outcome = call(*connection, "echo");
        connection->resume();

        EXPECT_EQ(errorCode(outcome->wait()), c.code) << c.name;
        EXPECT_EQ(invalidated.wait(), true) << c.name;
        EXPECT_EQ(invalidated.deliveries(), 1) << c.name;
        EXPECT_FALSE(connection->isValid()) << c.name;
        const auto late = connection->send("note", bytes("late"));
        ASSERT_FALSE(late) << c.name;
        EXPECT_EQ(late.error().code, LinkError::Code::connectionInvalid) << c.name;
    }
    EXPECT_TRUE(server.notes.values().empty());
    EXPECT_TRUE(picky.notes.values().empty());
    EXPECT_TRUE(careless.notes.values().empty());
}

TEST(LinkConnection, EndingReleasesHandlersAndWhatTheyHold) {
    SocketFolder folder;
    LinkServer server(folder.socket());
    auto client = connectTo(folder.socket());
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    client->setMessageHandler("note", [captured](Bytes) {});
    captured.reset();
    ASSERT_TRUE(call(*client, "echo")->wait());

    Awaited<bool> ended;
    client->setInvalidationHandler([&] { ended.set(true); });
    client->invalidate();
    ASSERT_EQ(ended.wait(), true);
    EXPECT_TRUE(watch.expired());
}

TEST(LinkConnection, ACallOnAConnectionNeverOpenedIsStillAnswered) {
    SocketFolder folder;
    auto outcome = call(*LinkConnection::toSocket(folder.socket()), "echo");
    EXPECT_EQ(errorCode(outcome->wait()), LinkError::Code::connectionInvalid);
}

// ---- Raw bytes on the socket ----

sockaddr_un addressOf(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Whether connect() on a fresh socket reaches the listener at `socket`. Only system calls, so
// a child process may ask it too.
bool canConnect(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A client that writes and reads frames by hand on a socket of its own.
class RawClient {
public:
    // An unconnected socket, which a child process may connect for it.
    RawClient() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    // Connected to `socket` and admitted by the listener there.
    explicit RawClient(const std::filesystem::path& socket) : RawClient() {
        const auto address = addressOf(socket);
        const auto admission =
            connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? readFrame() : std::nullopt;
        connected_ = admission && admission->kind == LinkFrame::Kind::admission;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    int fd() const { return fd_; }
    bool connected() const { return connected_; }
    void write(const Bytes& data) const {
        for (std::size_t done = 0; done < data.size();) {
            const auto n = ::write(fd_, data.data() + done, data.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    void writeZeros(std::uint32_t length) const {
        const Bytes zeros(1 << 20, 0);
        for (std::uint32_t left = length; left > 0;) {
            const auto chunk = std::min<std::uint32_t>(left, zeros.size());
            write(Bytes(zeros.begin(), zeros.begin() + chunk));
            left -= chunk;
        }
    }
    // The next frame the server sends, or nothing when the server closes the connection first
    // or within the test's patience.
    std::optional<LinkFrame> readFrame() const {
        Bytes prefix(4);
        if (!readExactly(prefix)) return std::nullopt;
        Bytes body(LinkFrame::bodyLength(std::span<const std::uint8_t, 4>(prefix.data(), 4)));
        if (!readExactly(body)) return std::nullopt;
        auto frame = LinkFrame::decode(body);
        return frame ? std::optional(*frame) : std::nullopt;
    }

private:
    bool readExactly(Bytes& into) const {
        for (std::size_t done = 0; done < into.size();) {
            pollfd readable{fd_, POLLIN, 0};
            if (poll(&readable, 1, 10'000) <= 0) return false;
            const auto n = read(fd_, into.data() + done, into.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
    bool connected_ = false;
};

TEST(LinkConnection, BadFramesAreRefusedAndTheConnectionGoesOn) {
    SocketFolder folder;
    LinkServer server(folder.socket());
    RawClient raw(folder.socket());
    ASSERT_TRUE(raw.connected());

    raw.write(*LinkFrame::call(1, "nonesuch", {}).encoded());
    auto answer = raw.readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, LinkFrame::Kind::error);
    EXPECT_EQ(answer->carriedError().code, LinkError::Code::unknownMethod);

    raw.write(*LinkFrame::message("nonesuch", {}).encoded());     // logged and passed over
    raw.write(Bytes{0, 0, 0, 3, 1, 2, 3});                        // shorter than a header
    raw.write(Bytes{0, 0, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0});  // a call without a method
    answer = raw.readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->callId, 2u);
    EXPECT_EQ(answer->carriedError().code, LinkError::Code::malformedFrame);

    // An oversized call: its body is passed over unread and the caller told why.
    constexpr std::uint32_t oversized = LinkServer::frameLimit + 1;
    raw.write(Bytes{0, oversized >> 16, oversized >> 8 & 0xff, oversized & 0xff, 2, 0, 0, 0, 0, 0, 0, 0, 3});
    raw.writeZeros(oversized - 9);
    answer = raw.readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->callId, 3u);
    EXPECT_EQ(answer->carriedError().code, LinkError::Code::frameTooLarge);

    raw.write(*LinkFrame::call(4, "echo", bytes("still here")).encoded());
    answer = raw.readFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, LinkFrame::Kind::reply);
    EXPECT_EQ(text(answer->payload), "still here");
    EXPECT_TRUE(server.connections.values().at(0)->isValid());
}

// ---- Peers that race the check ----

// A client that connects in a child process, which then runs the genuine program (link-peer);
// the test process keeps the socket and may talk through it.
TEST(LinkConnection, AClientThatConnectedBeforeRunningTheGenuineProgramIsRefused) {
    const struct {
        const char* name;
        bool writesBeforeExec;  // else the test process writes once the client is admitted
    } cases[] = {
        {"it wrote before its exec", true},
        {"another process writes for it", false},
    };
    for (const auto& c : cases) {
        SocketFolder folder;
        Awaited<bool> gate;
        LinkServer server(folder.socket(), PeerRequirement(TOLVA_LINK_PEER, getuid()), &gate);
        RawClient raw;
        const auto address = addressOf(folder.socket());
        const auto call = *LinkFrame::call(1, "echo", bytes("forged")).encoded();
        testing::PeerProcess genuine({"idle"}, [&] {
            return connect(raw.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                   (!c.writesBeforeExec || ::write(raw.fd(), call.data(), call.size()) == ssize_t(call.size()));
        });
        ASSERT_EQ(genuine.nextLine(), "ready") << c.name;
        gate.set(true);  // checked only now that the genuine program runs in the client's process

        if (!c.writesBeforeExec) {
            const auto admission = raw.readFrame();
            ASSERT_TRUE(admission) << c.name;
            EXPECT_EQ(admission->kind, LinkFrame::Kind::admission) << c.name;
            raw.write(call);
        }
        EXPECT_EQ(raw.readFrame(), std::nullopt) << c.name;  // no answer: the connection ends
        EXPECT_EQ(server.clientsGone.waitFor(1).size(), 1u) << c.name;
    }
}

TEST(LinkConnection, AClientWhosePidPassedToTheGenuineProgramIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "choosing a process's pid needs root";
    SocketFolder folder;
    Awaited<bool> gate;
    LinkServer server(folder.socket(), PeerRequirement(TOLVA_LINK_PEER, getuid()), &gate);
    const auto address = addressOf(folder.socket());

    // The client connects and exits; the genuine program then starts under its pid (unless
    // some other process took the pid first: then again).
    std::optional<RawClient> raw;
    std::optional<testing::PeerProcess> genuine;
    for (int attempt = 0; attempt < 5 && !(genuine && genuine->started()); ++attempt) {
        raw.emplace();
        const pid_t client = fork();
        ASSERT_GE(client, 0);
        if (client == 0) _exit(connect(raw->fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
        int status = 0;
        ASSERT_EQ(waitpid(client, &status, 0), client);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        genuine.emplace(std::vector<std::string>{"idle"}, nullptr, client);
    }
    ASSERT_TRUE(genuine && genuine->started()) << "the pid was taken every time";
    ASSERT_EQ(genuine->nextLine(), "ready");
    gate.set(true);

    EXPECT_EQ(raw->readFrame(), std::nullopt);  // not admitted
    EXPECT_GE(server.clientsGone.waitFor(1).size(), 1u);
}

// The sockets among the open files listed by `ls -l` of a /proc/<pid>/fd folder.
std::set<std::string> socketsIn(const std::string& listing) {
    std::set<std::string> sockets;
    for (std::size_t at = listing.find("socket:["); at != std::string::npos; at = listing.find("socket:[", at + 1)) {
        sockets.insert(listing.substr(at, listing.find(']', at) - at + 1));
    }
    return sockets;
}

// The sockets this process holds, read in place: a program started to list them would race
// with the socket that starting it makes.
std::set<std::string> ownSockets() {
    std::string listing;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        listing += std::filesystem::read_symlink(entry.path(), error).string() + "\n";
    }
    return socketsIn(listing);
}

// The sockets a program started from this process holds.
std::set<std::string> socketsOfAStartedProgram() {
    const auto listed = runCommand({"/bin/ls", "-l", "/proc/self/fd"});
    return listed && listed->status == 0 ? socketsIn(listed->output) : std::set<std::string>{};
}

TEST(LinkConnection, ProgramsStartedFromTheProcessInheritNoLinkSocket) {
    const auto before = ownSockets();
    SocketFolder folder;
    LinkServer server(folder.socket());
    auto client = connectTo(folder.socket());
    ASSERT_TRUE(call(*client, "echo")->wait());

    const auto after = ownSockets();
    std::set<std::string> linkSockets;
    std::ranges::set_difference(after, before, std::inserter(linkSockets, linkSockets.end()));
    ASSERT_EQ(linkSockets.size(), 3u) << "the listener and both ends of the connection";
    std::set<std::string> inherited;
    std::ranges::set_intersection(socketsOfAStartedProgram(), linkSockets, std::inserter(inherited, inherited.end()));
    EXPECT_EQ(inherited, std::set<std::string>{});
}

// ---- The listener ----

TEST(LinkListener, ClaimsOnlyASocketFileNobodyListensOn) {
    SocketFolder folder;
    {
        // A listener that ended without cleaning up leaves its socket file behind.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = addressOf(folder.socket("stale"));
        ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(stale);
    }
    std::ofstream(folder.socket("file")) << "not a socket";
    LinkServer live(folder.socket("live"));

    const struct {
        const char* name;
        std::filesystem::path socket;
        bool claimed;
    } cases[] = {
        {"a fresh path", folder.socket("fresh"), true},
        {"in a folder yet to be made", folder.path() / "run" / "filter.sock", true},
        {"a stale socket", folder.socket("stale"), true},
        {"a live socket", folder.socket("live"), false},
        {"an ordinary file", folder.socket("file"), false},
    };
    for (const auto& c : cases) {
        LinkListener listener(c.socket);
        const auto listening = listener.resume();
        EXPECT_EQ(listening.has_value(), c.claimed) << c.name;
        if (!listening) {
            EXPECT_EQ(listening.error().code, LinkError::Code::listenFailed) << c.name;
        }
        if (c.claimed) {
            listener.invalidate();
            EXPECT_FALSE(std::filesystem::exists(c.socket)) << c.name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.socket("file")));
    const auto stillServed = call(*connectTo(folder.socket("live")), "echo")->wait();
    EXPECT_TRUE(stillServed && *stillServed);
}

// Out of descriptors, a pending connection stays readable and cannot be taken: the listener
// must wait for descriptors rather than try again at once, which spun its thread and wrote an
// error line a turn. It says so once and takes the connection when descriptors are free again.
TEST(LinkListener, OutOfDescriptorsItWaitsAndThenTakesTheConnection) {
    SocketFolder folder;
    testing::LogCapture log;
    LinkServer server(folder.socket());
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    const auto address = addressOf(folder.socket());

    // Descriptors are handed out lowest first: below the lowest free one, none can be made.
    const int lowestFree = ::dup(client);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{usual};
    rlimit none = usual;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);

    ASSERT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(log.waitFor("accepting a connection failed"));
    EXPECT_TRUE(server.connections.values().empty());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);

    EXPECT_EQ(server.connections.waitFor(1).size(), 1u);
    EXPECT_EQ(log.matching("accepting a connection failed").size(), 1u) << "said once, not once a turn";
    EXPECT_TRUE(log.contains("accepting connections again"));
    close(client);
}

TEST(LinkListener, TheSocketAndItsFolderBelongToTheOwnerAndTheGroupAlone) {
    // A group this process may give files to: as root another user's, else its own.
    const gid_t gid = geteuid() == 0 ? testing::otherGroup : getegid();
    const auto group = testing::groupName(gid);
    if (!group) GTEST_SKIP() << "group " << gid << " has no name";

    const struct {
        const char* name;
        std::string group;
        bool folderExists;         // made by someone else, who chose its modes
        std::optional<gid_t> gid;  // the group given the files, if any
        mode_t folderMode;
    } cases[] = {
        {"a group that exists", *group, false, gid, 0750},
        {"a group that does not exist", "tolva-missing-" + std::to_string(getpid()), false, std::nullopt, 0700},
        {"a folder it did not make", *group, true, gid, 0755},
    };
    for (const auto& c : cases) {
        SocketFolder folder;
        const auto run = folder.path() / "run";
        if (c.folderExists) {
            std::filesystem::create_directory(run);
            chmod(run.c_str(), 0755);
        }
        LinkListener listener(run / "filter.sock", c.group);
        ASSERT_TRUE(listener.resume()) << c.name;
        struct stat folderInfo {};
        struct stat socketInfo {};
        ASSERT_EQ(stat(run.c_str(), &folderInfo), 0);
        ASSERT_EQ(lstat((run / "filter.sock").c_str(), &socketInfo), 0);
        EXPECT_EQ(folderInfo.st_mode & 07777, c.folderMode) << c.name;
        EXPECT_EQ(socketInfo.st_mode & 07777, c.gid ? 0660u : 0600u) << c.name;
        EXPECT_EQ(folderInfo.st_uid, geteuid()) << c.name;
        EXPECT_EQ(socketInfo.st_uid, geteuid()) << c.name;
        if (c.gid) {
            if (!c.folderExists) {
                EXPECT_EQ(folderInfo.st_gid, *c.gid) << c.name;
            }
            EXPECT_EQ(socketInfo.st_gid, *c.gid) << c.name;
        }
    }
}

TEST(LinkListener, RefusesAFolderThatOthersCouldPutASocketIn) {
    const struct {
        const char* name;
        mode_t mode;
        bool ownedByAnotherUser;
    } cases[] = {
        {"writable by everyone", 0777, false},
        {"shared like /tmp", 01777, false},
        {"another user's", 0755, true},
    };
    for (const auto& c : cases) {
        if (c.ownedByAnotherUser && geteuid() != 0) continue;  // only root can make one
        SocketFolder folder;
        chmod(folder.path().c_str(), c.mode);
        if (c.ownedByAnotherUser) {
            ASSERT_EQ(chown(folder.path().c_str(), testing::otherUser, -1), 0);
        }

        LinkListener listener(folder.socket(), "tolva");
        const auto listening = listener.resume();
        ASSERT_FALSE(listening) << c.name;
        EXPECT_EQ(listening.error().code, LinkError::Code::listenFailed) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.socket())) << c.name;
        struct stat info {};
        ASSERT_EQ(stat(folder.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
    }
}

TEST(LinkListener, UsersOutsideTheGroupCannotConnect) {
    if (geteuid() != 0) GTEST_SKIP() << "connecting as other users needs root";
    const auto group = testing::groupName(testing::otherGroup);
    if (!group) GTEST_SKIP() << "group " << testing::otherGroup << " has no name";
    // Like /run for /run/tolva: others may pass through to the folder the listener makes.
    SocketFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
    const auto socket = folder.path() / "run" / "filter.sock";
    LinkListener listener(socket, *group);
    listener.setAcceptHandler([](const std::shared_ptr<LinkConnection>&) { return false; });
    ASSERT_TRUE(listener.resume());
    const auto address = addressOf(socket);
    const auto connects = [&] { return canConnect(address) ? 0 : 1; };

    EXPECT_EQ(testing::exitStatusAs(testing::otherUser, testing::otherGroup, connects), 0);
    EXPECT_EQ(testing::exitStatusAs(testing::otherUser, testing::otherGroup - 1, connects), 1);
}

}  // namespace
}  // namespace tolva::platform
