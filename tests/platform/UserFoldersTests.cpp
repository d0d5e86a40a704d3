/*
 * Checks where a user's cache and data folders lie, given the home folder and optional overrides.
 * An absolute override wins, otherwise a fixed place under home is used.
 */
#include <gtest/gtest.h>

#include "UserFolders.h"
#include "support/TemporaryFolder.h"

namespace tolva::platform {
namespace {

TEST(UserFolders, CachesFollowTheXDGVariableOrTheHomeFolder) {
    tolva::testing::TemporaryFolder folder;
    const auto home = folder.path() / "home";
    const auto cacheHome = folder.path() / "cache";
    EXPECT_EQ(UserFolders(std::nullopt, home, cacheHome).caches(), cacheHome);
    EXPECT_EQ(UserFolders(std::nullopt, home, std::nullopt).caches(), home / ".cache");
    // The rules ignore a relative variable.
    EXPECT_EQ(UserFolders(std::nullopt, home, "relative/cache").caches(), home / ".cache");
    // Nothing in the test made this folder, so asking for the path must have created it.
    EXPECT_TRUE(std::filesystem::is_directory(home / ".cache"));
    // Without a home folder or an override there is no path to give.
    EXPECT_FALSE(UserFolders(std::nullopt, std::nullopt, std::nullopt).caches());
    // The data folder keeps its own variable.
    EXPECT_EQ(UserFolders(std::nullopt, home, cacheHome).applicationSupport(), home / ".local" / "share");
}

}  // namespace
}  // namespace tolva::platform
