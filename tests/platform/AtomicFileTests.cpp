#include <gtest/gtest.h>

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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace tolva::platform
