// The bytes a real program moves, from the kernel through the filter daemon and the link to the
// store: curl fetches a known body from a server in a network namespace of the test's own.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <sstream>

#include "Command.h"
#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "TolvaFilter/support/NamespacePair.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "link/LinkExtensionClient.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "scheduling/BootClockScheduler.h"
#include "scheduling/GuiQueue.h"
#include "support/FakeReverseResolver.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/WebServer.h"

namespace sentora {
namespace {

using tolva::testing::NamespacePair;

// An upper limit for each wait, not a delay: qWaitFor returns as soon as its condition holds.
constexpr int ceilingMs = 60'000;
constexpr std::uint16_t port = 8080;

TEST(ConnectionBytesEndToEnd, TheStoreCountsThePayloadCurlSentAndReceived) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces and netfilter";
    if (::access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "needs curl";
    // Namespaces can be refused even to root, for example inside a container, so this too skips
    // the test instead of failing it.
    auto made = NamespacePair::make();
    if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
    auto& pair = **made;

    // A socket stays in the network namespace it was created in, so this process can bind and
    // listen on the server's address without entering that namespace.
    const int listener = pair.serverSocket(AF_INET, SOCK_STREAM);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, NamespacePair::serverV4, &address.sin_addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    constexpr std::size_t bodySize = 300'000;
    testing::WebServer server(listener, bodySize);

    tolva::testing::TemporaryFolder folder;
    // The test itself plays the application on the link, so its own executable is the one named to
    // the filter.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // Started in the client's namespace, the same one curl runs in later. The temporary folder is
    // declared first and so outlives the process that uses it.
    tolva::testing::ChildProcess filter(
        "/usr/bin/ip", {"netns", "exec", pair.clientName(), TOLVA_FILTER_PROGRAM, "--application", self.string()},
        {"TOLVA_GROUP_DIR=" + folder.path().string(), "TOLVA_LINK_DIR=" + folder.path().string()});
    // curl must not start before the filter is in place, or its connection could pass uncounted.
    ASSERT_TRUE(filter.waitForError("filtering new flows")) << filter.errorText();

    BootClockScheduler scheduler;
    MenuTracking menus;
    tolva::FakeGeoResolver geo({});
    tolva::Categorizer categorizer;
    // Reverse lookups are collected here and never answered, so the row is found by address and
    // not by host name.
    std::vector<FakeReverseResolver::Pending> lookups;
    ConnectionStore store({geo, categorizer, scheduler, menus}, std::make_unique<FakeReverseResolver>(lookups));
    // The socket path is derived from the same folder that was handed to the filter as
    // TOLVA_LINK_DIR; the two have to agree for the link to come up.
    LinkExtensionClient link(
        {.socketPath = *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), folder.path()),
         .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, 0),
         .reconnectDelay = 0.2},
        scheduler, std::make_shared<QtGuiQueue>());
    // Both handlers are set before connect, so nothing that arrives on the link finds them
    // missing.
    link.onEvents = [&](ExtensionClient::Events events) { store.ingest(events); };
    // Nobody is there to answer a prompt, so any question is allowed at once and curl is not held
    // up.
    link.onAsk = [](const tolva::PromptRequest&, ExtensionClient::AnswerReply reply) {
        reply(tolva::PromptAnswer{.action = tolva::Action::allow});
    };
    link.connect();
    // Waiting this way keeps the event loop running, which a plain sleep would not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.state() == LinkState::connectedWith(true); }, ceilingMs))
        << filter.errorText();

    // The body goes to /dev/null, so the output holds just the four sizes of the -w format, in the
    // order they are read below.
    const auto fetched = tolva::platform::runCommand(
        {"/usr/bin/ip", "netns", "exec", pair.clientName(), "/usr/bin/curl", "-s", "-o", "/dev/null", "-w",
         "%{size_header} %{size_download} %{size_request} %{size_upload}",
         "http://" + std::string(NamespacePair::serverV4) + ":" + std::to_string(port) + "/payload"},
        {.captureErrors = false, .timeout = std::chrono::seconds(30)});
    ASSERT_TRUE(fetched && fetched->status == 0) << (fetched ? fetched->output : fetched.error().message());
    std::uint64_t header = 0, body = 0, request = 0, upload = 0;
    std::istringstream(fetched->output) >> header >> body >> request >> upload;
    // A transfer cut short would make the later comparison meaningless, so the full 300,000 bytes
    // are required first.
    ASSERT_EQ(body, bodySize);

    // Gives null until the store has a row for the server's address and port, so it can be polled.
    const auto summary = [&]() -> const HostSummary* {
        for (const auto& row : store.hosts()) {
            if (row.ip == NamespacePair::serverV4 && row.port == port) return &row;
        }
        return nullptr;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // One opened flow, none still open and some bytes counted: together they show that the
            // connection was seen, has ended and has reported its traffic. Without the first, a
            // row with no flow yet would also have none open.
            const auto* row = summary();
            return row && row->openedCount > 0 && row->openFlows == 0 && row->bytesIn > 0;
        },
        ceilingMs))
        << filter.errorText();
    const auto* row = summary();
    ASSERT_TRUE(row);
    // The store counts what TCP carries, so the HTTP headers belong to the total, while IP and TCP
    // headers do not.
    EXPECT_EQ(row->bytesIn, header + body);
    // This is a plain GET with nothing uploaded, so the request itself makes up the outgoing
    // bytes.
    EXPECT_EQ(row->bytesOut, request + upload);
    // curl contacted one host only, so the app's total must equal that host's row.
    EXPECT_EQ(store.appStats().at(row->key.appKey).bytesIn, header + body);
}

}  // namespace
}  // namespace sentora
