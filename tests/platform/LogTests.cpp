/*
 * Checks that the journal is chosen only when the given "device:inode" text matches what fstat
 * reports for the descriptor, using a pipe in place of standard error.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Log.h"

namespace tolva::platform {
namespace {

TEST(Log, WritesToTheJournalOnlyWhenStandardErrorIsTheJournalsStream) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct stat status {};
    ASSERT_EQ(fstat(fds[1], &status), 0);
    const std::string stream = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    // Same device but the next inode, so a comparison of the device alone would fail here.
    const std::string other = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + 1);

    EXPECT_EQ(logOutputFor(stream.c_str(), fds[1]), LogOutput::journal);
    EXPECT_EQ(logOutputFor(other.c_str(), fds[1]), LogOutput::standardError);
    EXPECT_EQ(logOutputFor(nullptr, fds[1]), LogOutput::standardError);
    close(fds[0]);
    close(fds[1]);
    // The text still matches, but the closed number can no longer be looked up.
    EXPECT_EQ(logOutputFor(stream.c_str(), fds[1]), LogOutput::standardError);  // a closed descriptor
}

}  // namespace
}  // namespace tolva::platform
