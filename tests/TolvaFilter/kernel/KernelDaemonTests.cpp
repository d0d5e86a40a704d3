// The daemon on the kernel's queue, in a client namespace of its own: what its rules do when it
// is killed, and what it does when it starts again.

#include <gtest/gtest.h>

#include "kernel/KernelTestSupport.h"
#include "support/FilterTestSupport.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;

TEST(KernelDaemonTest, KilledItKeepsTheStanceAndRestartedItCleansUpAndEnforces) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces and netfilter";
    auto made = NamespacePair::make();
    if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
    auto& pair = **made;
    ASSERT_TRUE(pair.enterClient());
    testing::CountingServer server(pair, {8080});
    testing::TemporaryFolder folder;
    const auto start = [&] {
        auto daemon = std::make_unique<testing::ChildProcess>(
            "/usr/bin/ip",
            std::vector<std::string>{"netns", "exec", pair.clientName(), TOLVA_FILTER_PROGRAM, "--application",
                                     TOLVA_FILTER_TEST_APP, "--no-bpf"},
            std::vector<std::string>{"TOLVA_GROUP_DIR=" + folder.path().string(),
                                     "TOLVA_LINK_DIR=" + folder.path().string()});
        EXPECT_TRUE(daemon->waitForError("filtering new flows")) << daemon->errorText();
        return daemon;
    };
    const int jumpsPerStart = 2;  // one into the outbound queue chain in each family

    auto daemon = start();
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);

    // Killed: the rules stay, and with the default action allow new flows pass without it.
    daemon->kill(SIGKILL);
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV6, 8080, 5s), 0);

    // Started again: the leftovers are replaced, not doubled, and flows are its again.
    auto restarted = start();
    EXPECT_EQ(testing::ruleLinesNaming("-j TOLVA_OUT\n"), jumpsPerStart);
    EXPECT_EQ(testing::connectWithin(NamespacePair::serverV4, 8080, 5s), 0);
    EXPECT_TRUE(testing::eventually([&] { return server.accepted(8080) == 3; }));

    // Stopped: nothing of ours is left.
    restarted->kill(SIGTERM);
    EXPECT_EQ(testing::ruleLinesNaming("TOLVA_"), 0);
}

}  // namespace
}  // namespace tolva
