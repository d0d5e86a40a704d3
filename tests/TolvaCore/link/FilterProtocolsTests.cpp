/*
 * Exercises the filter and application protocols over a real socket between two processes. This
 * program plays one side, and a helper program started through PeerProcess plays the other and
 * reports its progress as lines of text. Each side names the program it accepts as its peer, and
 * several tests turn on what happens when that does not match or when a process dies. Replies and
 * events come in asynchronously, so tests wait for them through Awaited and Collected, and they
 * wait for the helper's listening line before connecting to it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LinkConnection.h"
#include "LinkListener.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "support/LinkTestSupport.h"
#include "support/QuietFilterService.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using platform::LinkConnection;
using platform::LinkError;
using testing::Awaited;
using testing::bytes;
using testing::Collected;
using testing::PeerProcess;
using testing::SocketFolder;
using testing::text;
using testing::thisProgram;
using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path peerProgram = TOLVA_LINK_PEER;

// The application's side as the tests play it: records what the filter sends and answers
// every question with "allow-answer".
class RecordingApp final : public FilterClientProtocol {
public:
    void flowEvents(Bytes events) override { batches.append(text(events)); }
    void ask(Bytes request, Reply<Bytes> reply) override {
        questions.append(text(request));
        // Answers before returning, so no question is left pending on this side.
        reply(bytes("allow-answer"));
    }

    Collected<std::string> batches;
    Collected<std::string> questions;
};

struct AppConnection {
    std::shared_ptr<LinkConnection> connection;
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    Collected<LinkError> errors;
    Awaited<bool> invalidated;
    std::unique_ptr<FilterServiceProtocol::Proxy> filter;

    AppConnection(const std::filesystem::path& socket, const std::filesystem::path& filterProgram)
        : connection(LinkConnection::toSocket(socket)) {
        // The requirement, the exported object and the invalidation handler are all in place
        // before resume starts the traffic; set later, they could miss the first message or an
        // early end.
        connection->setPeerRequirement(testing::requirementFor(filterProgram));
        FilterClientProtocol::exportObject(*connection, app);
        connection->setInvalidationHandler([this] { invalidated.set(true); });
        connection->resume();
        filter = std::make_unique<FilterServiceProtocol::Proxy>(
            connection, [this](const LinkError& error) { errors.append(error); });
    }
    // The connection outlives this object: end it and wait until its handlers are done.
    ~AppConnection() {
        connection->invalidate();
        invalidated.wait();
    }
};

std::string hex(const Bytes& payload) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two digits, high half first: 0x4f gives 4 and f.
    for (auto byte : payload) out += {digits[byte >> 4], digits[byte & 15]};
    return out;
}

TEST(FilterProtocols, EveryMethodCarriesItsPayloadBetweenTwoProcesses) {
    SocketFolder folder;
    // The last argument is the program the helper accepts as its client, here this test itself.
    PeerProcess filterProcess({"filter", folder.socket().string(), thisProgram().string()});
    ASSERT_EQ(filterProcess.nextLine(), "listening");
    AppConnection link(folder.socket(), peerProgram);

    Awaited<bool> healthy;
    link.filter->registerWithReply([&](bool flag) { healthy.set(flag); });
    EXPECT_EQ(healthy.wait(), true);

    Bytes rules(1 << 20);  // a long rule list crosses in many reads
    // The values are i * 7 modulo 256, so index 37 holds 3. They repeat only after 256 bytes, so
    // most lost or shifted pieces would show in the comparison.
    for (std::size_t i = 0; i < rules.size(); ++i) rules[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes settings = bytes(R"({"defaultAllow":true})");
    // The zero byte and 0xff check that a payload travels as raw bytes and not as text.
    const Bytes shieldFile{'F', 'S', 'H', '1', 0, 0xff};
    link.filter->rulesDidChange(rules);
    link.filter->settingsDidChange(settings);
    link.filter->setDefaultAction(false);
    link.filter->shieldsDidChange(shieldFile);
    // An empty payload is still a call of its own and shows up in the snapshot as a name with
    // nothing after it.
    link.filter->shieldsDidChange({});
    Awaited<std::string> configuration, saved;
    link.filter->filterConfigurationWithReply([&](Bytes reply) { configuration.set(text(reply)); });
    link.filter->saveFilterConfiguration(settings, [&](Bytes reply) { saved.set(text(reply)); });
    EXPECT_EQ(configuration.wait(), "configuration");
    // An empty reply is still a reply: it arrives here and does not go to the error handler.
    EXPECT_EQ(saved.wait(), "");
    Awaited<std::string> snapshot;
    // Asked for last, so that the snapshot can list the earlier calls; comparing it as one string
    // checks their order as well as their contents.
    link.filter->snapshotWithReply([&](Bytes reply) { snapshot.set(text(reply)); });

    EXPECT_EQ(snapshot.wait(), "rulesDidChange: " + hex(rules) + "\nsettingsDidChange: " + hex(settings) +
                                   "\nsetDefaultAction: 00\nshieldsDidChange: " + hex(shieldFile) +
                                   "\nshieldsDidChange: \nsaveFilterConfiguration:reply: " + hex(settings) + "\n");
    EXPECT_EQ(link.app->questions.waitFor(1), std::vector<std::string>{"question"});
    // The answer to the question has gone back to the helper, which returns it as a second batch,
    // so this covers both directions.
    EXPECT_EQ(link.app->batches.waitFor(2), (std::vector<std::string>{"events-1", "answer:allow-answer"}));
    EXPECT_TRUE(link.errors.values().empty());
}

TEST(FilterProtocols, PeersRunningAnotherProgramAreRefused) {
    SocketFolder folder;
    {
        // The filter expects its own program as the client: this test program is refused.
        PeerProcess filterProcess({"filter", folder.socket().string(), peerProgram.string()});
        ASSERT_EQ(filterProcess.nextLine(), "listening");
        AppConnection link(folder.socket(), peerProgram);
        // A call that cannot be answered reports to the proxy's error handler, and its reply
        // function must not run.
        link.filter->registerWithReply([](bool) { ADD_FAILURE() << "a refused client got a reply"; });
        EXPECT_EQ(link.invalidated.wait(), true);
        const auto errors = link.errors.waitFor(1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, LinkError::Code::connectionInvalid);
        // The refusal works in both directions: the client gets no events either.
        EXPECT_TRUE(link.app->batches.values().empty());
    }
    {
        // A filter in this process, serving only this program: the helper program is refused.
        platform::LinkListener listener(folder.socket());
        Collected<bool> registrations;
        Awaited<bool> refusedGone;
        listener.setAcceptHandler([&](const std::shared_ptr<LinkConnection>& connection) {
            // The helper is another program than this one, so the call handler below must not be
            // reached.
            connection->setPeerRequirement(testing::requirementFor(thisProgram()));
            connection->setCallHandler(std::string(FilterServiceProtocol::registerWithReplyMethod),
                                       [&](Bytes, platform::LinkReply) { registrations.append(true); });
            connection->setInvalidationHandler([&] { refusedGone.set(true); });
            // The connection is accepted at this point; it is the peer requirement that turns the
            // client away.
            return true;
        });
        ASSERT_TRUE(listener.resume());
        // The helper is told to expect this program as its server, so the refusal can only come
        // from this side.
        PeerProcess appProcess({"app", folder.socket().string(), thisProgram().string()});
        EXPECT_EQ(refusedGone.wait(), true);
        // Its registration fails and its connection ends, in either order.
        std::set<std::optional<std::string>> lines{appProcess.nextLine(), appProcess.nextLine()};
        EXPECT_EQ(lines, (std::set<std::optional<std::string>>{"invalidated", "error 1"}));
        EXPECT_TRUE(registrations.values().empty());
    }
}

TEST(FilterProtocols, AClientLeavingMidCallReleasesTheServersPendingReply) {
    SocketFolder folder;
    platform::LinkListener listener(folder.socket());
    std::shared_ptr<LinkConnection> accepted;
    Awaited<bool> clientGone;
    Collected<std::shared_ptr<FilterServiceProtocol::Reply<Bytes>>> heldSnapshots;

    class HoldingFilter final : public testing::QuietFilterService {
    public:
        // Keeps a reference, so the collection must outlive the exported filter.
        explicit HoldingFilter(Collected<std::shared_ptr<Reply<Bytes>>>& held) : held_(held) {}
        void snapshotWithReply(Reply<Bytes> reply) override {
            // The reply is stored and not called, which keeps the client's call pending. The
            // shared pointer lets the test hold the same reply as the collection.
            held_.append(std::make_shared<Reply<Bytes>>(std::move(reply)));
        }

    private:
        Collected<std::shared_ptr<Reply<Bytes>>>& held_;
    };

    listener.setAcceptHandler([&](const std::shared_ptr<LinkConnection>& connection) {
        accepted = connection;
        connection->setPeerRequirement(testing::requirementFor(peerProgram));
        FilterServiceProtocol::exportObject(*connection, std::make_shared<HoldingFilter>(heldSnapshots));
        connection->setInvalidationHandler([&] { clientGone.set(true); });
        return true;
    });
    ASSERT_TRUE(listener.resume());
    PeerProcess appProcess({"app", folder.socket().string(), thisProgram().string()});
    // The helper asks for the snapshot by itself after registering, so nothing has to be sent to
    // it.
    EXPECT_EQ(appProcess.nextLine(), "registered 1");
    const auto held = heldSnapshots.waitFor(1);
    ASSERT_EQ(held.size(), 1u);
    // The registration has been answered, so the held snapshot is the one reply still owed.
    EXPECT_EQ(accepted->pendingReplyCount(), 1u);

    // The process gets no chance to say goodbye; its end has to be noticed from the connection.
    appProcess.kill();
    EXPECT_EQ(clientGone.wait(), true);
    // The connection lets go of the pending call although the test still holds the reply object,
    // which is then called to no effect.
    EXPECT_EQ(accepted->pendingReplyCount(), 0u);
    (*held[0])(bytes("too late"));  // goes nowhere, and nothing breaks
    EXPECT_FALSE(accepted->isValid());
}

TEST(FilterProtocols, AServerThatDiesGivesWaitingCallsAnError) {
    SocketFolder folder;
    PeerProcess filterProcess({"filter", folder.socket().string(), thisProgram().string(), "--die-on-snapshot"});
    ASSERT_EQ(filterProcess.nextLine(), "listening");
    AppConnection link(folder.socket(), peerProgram);

    Awaited<bool> healthy;
    link.filter->registerWithReply([&](bool flag) { healthy.set(flag); });
    // Shows that the connection worked, so the error that follows comes from the filter's death
    // and not from a refusal.
    ASSERT_EQ(healthy.wait(), true);
    link.filter->snapshotWithReply([](Bytes) { ADD_FAILURE() << "a dead filter replied"; });

    const auto errors = link.errors.waitFor(1);
    ASSERT_EQ(errors.size(), 1u);
    // This is the same code a refused client gets, so the code alone does not tell the two cases
    // apart.
    EXPECT_EQ(errors[0].code, LinkError::Code::connectionInvalid);
    EXPECT_EQ(link.invalidated.wait(), true);
}

TEST(FilterProtocols, ARootFilterServesAnAppOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "serving another user needs root";
    const auto group = testing::groupName(testing::otherGroup);
    if (!group) GTEST_SKIP() << "group " << testing::otherGroup << " has no name";
    // Run as the other user, this finds out whether that user can reach and start the helper. A
    // build folder closed to others would make the test fail for no fault of the protocol, so it
    // is skipped then.
    const auto canRun = [] { return access(TOLVA_LINK_PEER, X_OK) == 0 ? 0 : 1; };
    if (testing::exitStatusAs(testing::otherUser, testing::otherGroup, canRun) != 0) {
        GTEST_SKIP() << "another user may not run " << TOLVA_LINK_PEER;
    }

    class PlainFilter final : public testing::QuietFilterService {
    public:
        void snapshotWithReply(Reply<Bytes> reply) override { reply(bytes("state")); }
    };

    // Like /run for /run/tolva: others may pass through to the folder the listener makes.
    SocketFolder folder;
    // Mode 0711 lets others pass through the folder to a path they know, but not list it.
    ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
    const auto socket = folder.path() / "run" / "filter.sock";
    platform::LinkListener listener(socket, *group);
    Collected<std::shared_ptr<LinkConnection>> accepted;
    listener.setAcceptHandler([&](const std::shared_ptr<LinkConnection>& connection) {
        // The requirement names the other user along with the program, because the app does not
        // run as this process's user.
        connection->setPeerRequirement(platform::PeerRequirement(peerProgram, testing::otherUser));
        FilterServiceProtocol::exportObject(*connection, std::make_shared<PlainFilter>());
        accepted.append(connection);
        return true;
    });
    ASSERT_TRUE(listener.resume());

    // The app cannot read this root process's program: it trusts it for being root.
    PeerProcess appProcess({"app", socket.string(), thisProgram().string(), "--root-server"},
                           [] { return testing::becomeUser(testing::otherUser, testing::otherGroup); });
    EXPECT_EQ(appProcess.nextLine(), "registered 1");
    // The payload arrives in the app as hexadecimal digits, so the reply made by the root process
    // is checked byte for byte.
    EXPECT_EQ(appProcess.nextLine(), "snapshot " + hex(bytes("state")));
    appProcess.kill();
    for (const auto& connection : accepted.values()) connection->invalidate();
}

}  // namespace
}  // namespace tolva
