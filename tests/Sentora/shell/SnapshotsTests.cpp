#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "shell/Snapshots.h"
#include "shell/WindowRouter.h"

namespace sentora {
namespace {

// A misspelt window or a repeated identifier would only show as a missing or wrong picture.
TEST(Snapshots, EachHasItsOwnIdentifierAndAWindowThatCanBeMade) {
    std::set<std::string> seen;
    for (const Snapshot& snapshot : Snapshots::all()) {
        SCOPED_TRACE(snapshot.id);
        EXPECT_TRUE(seen.insert(snapshot.id).second) << "named twice";
        EXPECT_EQ(Snapshots::named(snapshot.id), &snapshot);
        const bool promptPanel = std::string_view(snapshot.window) == Snapshot::promptPanel;
        EXPECT_EQ(promptPanel, snapshot.samples.testFlag(SnapshotSample::prompt));
        if (!promptPanel) {
            EXPECT_FALSE(WindowRouter::windowType(snapshot.window).isEmpty());
        }
        if (snapshot.page) {
            EXPECT_STREQ(snapshot.window, "main");
        }
    }
    EXPECT_EQ(Snapshots::named("main-nothing"), nullptr);
}

}  // namespace
}  // namespace sentora
