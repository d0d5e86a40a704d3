/*
 * Tests a store of open folders, limited in number and keyed by process id and version, whose
 * descriptors outlive their entry while a reader holds them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include "ProcessFolders.h"

namespace tolva::platform {
namespace {

OwnedDescriptor openRoot() { return OwnedDescriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// F_GETFD changes nothing and fails on a closed descriptor.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

TEST(ProcessFolders, ForgetsTheLongestUnusedAndKeepsWhatIsStillReadThrough) {
    ProcessFolders folders(2);
    folders.keep(10, 1, openRoot());
    folders.keep(11, 1, openRoot());
    const auto reading = folders.find(10, 1);
    ASSERT_TRUE(reading);
    const auto second = folders.find(11, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(folders.find(10, 2)) << "another version is another process";

    // This use makes 11 the longest unused, so keeping 12 in a store of two pushes out 11.
    folders.find(10, 1);
    folders.keep(12, 1, openRoot());
    EXPECT_EQ(folders.kept(), 2u);
    EXPECT_TRUE(folders.find(10, 1));
    EXPECT_FALSE(folders.find(11, 1));
    EXPECT_TRUE(folders.find(12, 1));

    folders.forget(10, 1);
    EXPECT_FALSE(folders.find(10, 1));
    // Forgotten or pushed out while still in hand: closed only when the last reader lets go.
    EXPECT_TRUE(isOpen(reading->get()));
    EXPECT_TRUE(isOpen(second->get()));
}

}  // namespace
}  // namespace tolva::platform
