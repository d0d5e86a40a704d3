/*
 * Checks DpkgDatabase's look-ups, from a path to its owning packages and from a package and path
 * to the recorded MD5 digest, mostly against a fake database whose files the tests rewrite as they
 * go. The later tests watch indexBuilds() to tell a fresh read of the lists from an answer out of
 * the index. That depends on the modification time of the info folder, which they set back to make
 * a change look old.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DpkgDatabase.h"
#include "platform/IdentityTestSupport.h"
#include "support/TemporaryFolder.h"

namespace tolva::platform {
namespace {

using testing::FakeDpkgDatabase;
using testing::TemporaryFolder;
using testing::writeFile;

constexpr auto curlMD5 = "0123456789abcdef0123456789abcdef";
// The same value as curlMD5, as the bytes a look-up returns.
constexpr MD5Digest curlDigest = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

TEST(DpkgDatabase, FindsOwnersAndChecksumsThroughMergedUsrLinks) {
    TemporaryFolder folder;
    FakeDpkgDatabase dpkg(folder / "admin");
    dpkg.install("curl", "/usr/bin/curl", curlMD5);
    // Packages built before the merge list /bin and /lib; on disk those are links into /usr.
    dpkg.install("bash", "/bin/bash", "ffffffffffffffffffffffffffffffff");
    dpkg.install("libfoo1:amd64", "/lib/x86_64-linux-gnu/libfoo.so.1", curlMD5);
    std::filesystem::create_directories(folder / "root");
    // The targets are relative, so they stay inside the fake root. Nothing creates root/usr, so
    // the links dangle, and the look-ups below have to work without the files being there.
    std::filesystem::create_directory_symlink("usr/bin", folder / "root/bin");
    std::filesystem::create_directory_symlink("usr/lib", folder / "root/lib");
    DpkgDatabase database(dpkg.admin(), folder / "root");

    EXPECT_EQ(database.owners("/usr/bin/curl"), std::vector<std::string>{"curl"});
    EXPECT_EQ(database.owners("/usr/bin/bash"), std::vector<std::string>{"bash"});
    EXPECT_EQ(database.owners("/bin/bash"), std::vector<std::string>{"bash"});
    EXPECT_EQ(database.owners("/usr/lib/x86_64-linux-gnu/libfoo.so.1"), std::vector<std::string>{"libfoo1:amd64"});
    // The fake writes "/usr" into each package's list, so a folder has all three as owners,
    // expected in sorted order.
    EXPECT_EQ(database.owners("/usr"), (std::vector<std::string>{"bash", "curl", "libfoo1:amd64"}));
    EXPECT_TRUE(database.owners("/usr/bin/wget").empty());
    EXPECT_TRUE(database.owners("/sbin/curl").empty());  // no sbin link in this root

    EXPECT_EQ(database.recordedDigest("curl", "/usr/bin/curl"), curlDigest);
    EXPECT_EQ(database.recordedDigest("libfoo1:amd64", "/usr/lib/x86_64-linux-gnu/libfoo.so.1"), curlDigest);
    // A digest needs the right package and the right path: here curl does not list the file, and
    // then wget is not installed.
    EXPECT_FALSE(database.recordedDigest("curl", "/usr/bin/bash"));
    EXPECT_FALSE(database.recordedDigest("wget", "/usr/bin/curl"));
    // Joined to the info folder, this name would lead back to curl's real checksum file, so only a
    // check of the name itself can turn it down.
    EXPECT_FALSE(database.recordedDigest("../info/curl", "/usr/bin/curl"));
}

TEST(DpkgDatabase, ReadsTheListsAgainAfterTheDatabaseChanges) {
    TemporaryFolder folder;
    FakeDpkgDatabase dpkg(folder / "admin");
    dpkg.install("curl", "/usr/bin/curl", curlMD5);
    DpkgDatabase database(dpkg.admin(), folder / "root");
    EXPECT_TRUE(database.owners("/usr/bin/wget").empty());

    dpkg.install("wget", "/usr/bin/wget", curlMD5);
    dpkg.install("curl", "/usr/bin/curl", "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(database.owners("/usr/bin/wget"), std::vector<std::string>{"wget"});
    EXPECT_NE(database.recordedDigest("curl", "/usr/bin/curl"), curlDigest);
    std::filesystem::remove(dpkg.admin() / "info/wget.list");
    EXPECT_TRUE(database.owners("/usr/bin/wget").empty());

    // Once the database has settled (changed a while ago), asking reads nothing again.
    const auto info = dpkg.admin() / "info";
    // A folder changed a moment ago may change again within the same timestamp, so its index
    // cannot yet be relied on; a minute back, it can.
    std::filesystem::last_write_time(info, std::filesystem::last_write_time(info) - std::chrono::minutes(1));
    // Setting the time back is itself a change, so this look-up may build the index once more; the
    // count is taken after it.
    database.owners("/usr/bin/curl");
    const auto builds = database.indexBuilds();
    database.owners("/usr/bin/curl");
    database.recordedDigest("curl", "/usr/bin/curl");
    EXPECT_EQ(database.indexBuilds(), builds);
}

// Kept current, the index is read ahead and again after each change, before anyone asks.
TEST(DpkgDatabase, KeptCurrentItIndexesAheadOfTheLookUps) {
    TemporaryFolder folder;
    FakeDpkgDatabase dpkg(folder / "admin");
    dpkg.install("curl", "/usr/bin/curl", curlMD5);
    // Changed long ago as far as the index can tell, so that each build counts as settled.
    const auto info = dpkg.admin() / "info";
    const auto settle = [&] {
        std::filesystem::last_write_time(info, std::filesystem::last_write_time(info) - std::chrono::minutes(1));
    };
    settle();
    DpkgDatabase database(dpkg.admin(), folder / "root");
    const auto builtAtLeast = [&](std::uint64_t builds) {
        // Polls for up to 15 seconds (1500 waits of 10 ms), as the index is built without a call
        // from this thread.
        for (int i = 0; i < 1500 && database.indexBuilds() < builds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return database.indexBuilds() >= builds;
    };
    database.keepCurrent();
    // No look-up has been made yet, so this build can only come from keepCurrent().
    ASSERT_TRUE(builtAtLeast(1));

    dpkg.install("wget", "/usr/bin/wget", curlMD5);
    settle();
    ASSERT_TRUE(builtAtLeast(2));
    EXPECT_EQ(database.owners("/usr/bin/wget"), std::vector<std::string>{"wget"});
    // Still two: the look-up was answered from the index built ahead and did not cause a third
    // build.
    EXPECT_EQ(database.indexBuilds(), 2u);
}

TEST(DpkgDatabase, WithoutADatabaseNothingIsOwned) {
    DpkgDatabase database("/nonexistent/dpkg", "/");
    EXPECT_TRUE(database.owners("/usr/bin/curl").empty());
    EXPECT_FALSE(database.recordedDigest("curl", "/usr/bin/curl"));
}

// Reads the host's own database, so it needs a system where dpkg's coreutils package owns
// /usr/bin/sleep. The digest differs between builds of the package, so only its presence is
// checked.
TEST(DpkgDatabase, KnowsThisMachinesPackagedPrograms) {
    DpkgDatabase database;
    const auto owners = database.owners("/usr/bin/sleep");
    ASSERT_EQ(owners, std::vector<std::string>{"coreutils"});
    EXPECT_TRUE(database.recordedDigest("coreutils", "/usr/bin/sleep"));
}

}  // namespace
}  // namespace tolva::platform
