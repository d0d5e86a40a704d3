/*
 * Checks AtomicFile::write in a real temporary folder: what the target holds afterwards and what
 * else lies beside it. The tests go from plain replacement through failed writes to the leftovers
 * of dead writers and two processes writing at once. Each test makes its own folder, so a stray
 * temporary file shows up among the entries left there.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AtomicFile.h"
#include "support/LinkTestSupport.h"

namespace tolva::platform {
namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingElseBehind) {
    testing::SocketFolder folder;
    const auto file = folder.path() / "shields.fsh";
    // The first content is the longer one: written over in place without truncation, its tail
    // would follow "second".
    ASSERT_TRUE(AtomicFile::write(file, bytes("first, and longer than the second")));
    ASSERT_TRUE(AtomicFile::write(file, bytes("second")));
    EXPECT_EQ(contents(file), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(AtomicFile, AFailureKeepsTheOldFileAndRemovesTheTemporaryOne) {
    testing::SocketFolder folder;
    const auto missing = folder.path() / "no such folder" / "file";
    const auto error = AtomicFile::write(missing, bytes("x"));
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), std::errc::no_such_file_or_directory);

    // A folder where the file goes cannot be replaced by a file.
    const auto occupied = folder.path() / "occupied";
    std::filesystem::create_directory(occupied);
    EXPECT_FALSE(AtomicFile::write(occupied, bytes("x")));
    EXPECT_TRUE(std::filesystem::is_directory(occupied));
    // The one entry is the folder itself; a temporary file left by the failed write would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(AtomicFile, AWriteRemovesTheTemporariesThatKilledWritersLeft) {
    testing::SocketFolder folder;
    const auto file = folder.path() / "blocked-pages.json";
    // Each name misses the pattern of the leftover below, a dot, the target's name, a dot and six
    // characters: another target's name, no leading dot, a suffix of three characters and one of
    // seven.
    const std::vector<std::string> kept = {".other.json.a1B2c3", "blocked-pages.json.a1B2c3", ".blocked-pages.json.old",
                                           ".blocked-pages.json.a1B2c3d"};
    for (const auto& name : kept) std::ofstream(folder.path() / name) << "not ours";
    std::ofstream(folder.path() / ".blocked-pages.json.Zx81Qa") << "a half-written list";

    ASSERT_TRUE(AtomicFile::write(file, bytes("{}")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::ranges::sort(left);
    std::vector<std::string> expected = kept;
    expected.push_back("blocked-pages.json");
    std::ranges::sort(expected);
    EXPECT_EQ(left, expected);
}

TEST(AtomicFile, WritersAtOnceNeverRemoveEachOthersTemporaries) {
    testing::SocketFolder folder;
    const auto file = folder.path() / "blocked-pages.json";
    const std::vector<std::uint8_t> big(64 * 1024, 'x');  // long enough to be caught mid-write
    constexpr int writes = 100;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The child reports through its exit status, since a failed expectation here would not
        // reach the parent, and leaves by _exit so that it does not run the rest of the test
        // program.
        for (int i = 0; i < writes; ++i) {
            if (!AtomicFile::write(file, big)) _exit(1);
        }
        _exit(0);
    }
    int failed = 0;
    for (int i = 0; i < writes; ++i) failed += AtomicFile::write(file, big) ? 0 : 1;
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace tolva::platform
