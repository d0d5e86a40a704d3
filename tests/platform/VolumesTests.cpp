/*
 * Finds the mounted volume a file lies on and tells whether its drive is removable, internal or
 * ejectable. The mount table is parsed from mountinfo text and matched against a path and its
 * device number; the drive's nature is then read from sysfs through that number. Most tests supply
 * their own table and a small sysfs tree, while two use the tables of the running system. The last
 * one mounts a file system and needs root.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "MountTable.h"
#include "Volumes.h"
#include "platform/IdentityTestSupport.h"
#include "support/TemporaryFolder.h"

#include <thread>

namespace tolva::platform {
namespace {

using testing::TemporaryFolder;
using testing::writeFile;

TEST(MountTable, ReadsMountPointsAndFindsTheOneHoldingAFile) {
    // Mountinfo writes a space in a path as the octal escape \040, which has to be decoded before
    // paths are compared. The line that does not parse is skipped, leaving five mounts of six
    // lines.
    const auto table = MountTable::parse(
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "31 27 8:17 / /media/u/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
        "not a mount line\n"
        "32 27 0:45 / /media/u/MY\\040STICK/net rw - nfs server:/ rw\n"
        "33 27 8:33 / /mnt/a rw - ext4 /dev/sdc1 rw\n"
        "34 27 8:49 / /mnt/a rw - ext4 /dev/sdd1 rw\n");
    ASSERT_EQ(table.mounts().size(), 5u);
    EXPECT_EQ(table.mounts()[1], (Mount{8, 17, "/media/u/MY STICK"}));

    const auto holding = [&](std::string_view path, unsigned major, unsigned minor) {
        const auto* mount = table.mountHolding(path, makedev(major, minor));
        return mount ? mount->mountPoint : std::string("none");
    };
    EXPECT_EQ(holding("/media/u/MY STICK/app", 8, 17), "/media/u/MY STICK");
    // A mount point holds a path only up to a whole component: "/media/u/MY STICK" is a textual
    // prefix of "/media/u/MY STICKY/app" but does not hold it.
    EXPECT_EQ(holding("/media/u/MY STICKY/app", 254, 0), "/");
    EXPECT_EQ(holding("/media/u/MY STICK/net/app", 0, 45), "/media/u/MY STICK/net");
    // A device the table does not name (a sub-volume, say): the longest mount point holding it.
    EXPECT_EQ(holding("/media/u/MY STICK/app", 0, 99), "/media/u/MY STICK");
    // Two mounts on one point: the later covers the earlier.
    EXPECT_EQ(holding("/mnt/a/app", 8, 1), "/mnt/a");
    // Both mounts on /mnt/a have major 8, so the minor tells them apart: 49 is the later line, 33
    // the covered one.
    EXPECT_EQ(table.mountAt("/mnt/a")->minor, 49u);
    // Unlike mountHolding, mountAt wants the exact mount point and does not fall back to "/".
    EXPECT_EQ(table.mountAt("/mnt"), nullptr);
}

// A prepared sysfs: a USB stick, an internal disk, a DVD drive, an encrypted volume on the stick.
struct FakeSystem {
    TemporaryFolder folder;
    std::filesystem::path sys = folder / "sys";

    // Builds one device as sysfs shows it: a folder for the disk with its "removable" file, a
    // subfolder for a partition if one is named, and a link under dev/block from the "major:minor"
    // number to the device. The "removable" file belongs to the disk, so for a partition it is
    // found one folder up.
    void blockDevice(const std::string& number, const std::string& disk, const std::string& partition,
                     const std::string& removable) {
        const auto diskFolder = sys / disk;
        writeFile(diskFolder / "removable", removable + "\n");
        auto device = diskFolder;
        if (!partition.empty()) {
            device = diskFolder / partition;
            writeFile(device / "partition", "1\n");
        }
        std::filesystem::create_directories(sys / "dev/block");
        std::filesystem::create_directory_symlink(device, sys / "dev/block" / number);
    }

    FakeSystem() {
        // The stick's "removable" file says 0, as it does for many USB drives; what marks it as
        // external is the "usb2" part of its path.
        blockDevice("8:17", "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb",
                    "sdb1", "0");
        blockDevice("8:2", "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "sda2", "0");
        blockDevice("11:0", "devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "", "1");
        blockDevice("254:1", "devices/virtual/block/dm-1", "", "0");
        // A mapped device names what it is stored on in "slaves". Following 254:1 through this
        // link leads to sdb1, and so to the USB stick.
        std::filesystem::create_directories(sys / "devices/virtual/block/dm-1/slaves");
        std::filesystem::create_directory_symlink(
            sys / "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1",
            sys / "devices/virtual/block/dm-1/slaves/sdb1");
        writeFile(folder / "mountinfo",
                  "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                  "31 27 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                  "32 27 11:0 / /mnt/dvd ro - iso9660 /dev/sr0 ro\n"
                  "33 27 254:1 / /mnt/secret rw - ext4 /dev/mapper/secret rw\n"
                  "34 27 0:45 / /mnt/net rw - nfs server:/ rw\n");
    }
    LinuxVolumes volumes() const { return LinuxVolumes(folder / "mountinfo", sys); }
};

TEST(LinuxVolumes, TellsRemovableAndUSBDrivesFromInternalOnes) {
    FakeSystem system;
    auto volumes = system.volumes();
    struct Case {
        const char* volume;
        std::optional<VolumeFlags> flags;
    };
    // The flags are independent. The DVD drive is both removable, for its medium, and internal,
    // for its connection. The network mount has no block device in sysfs, so it gets no flags at
    // all.
    const Case cases[] = {
        {"/media/u/STICK", VolumeFlags{.removable = false, .internal = false, .ejectable = true}},
        {"/", VolumeFlags{.removable = false, .internal = true, .ejectable = false}},
        {"/mnt/dvd", VolumeFlags{.removable = true, .internal = true, .ejectable = false}},
        // Judged by the stick it is stored on.
        {"/mnt/secret", VolumeFlags{.removable = false, .internal = false, .ejectable = true}},
        {"/mnt/net", std::nullopt},
        {"/not/mounted", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(volumes.flags(c.volume), c.flags) << c.volume;
}

TEST(LinuxVolumes, TheVolumeOfAFileIsTheMountPointHoldingIt) {
    TemporaryFolder folder;
    writeFile(folder / "volume/bin/app", "app");
    struct stat status {};
    ASSERT_EQ(::stat((folder / "volume/bin/app").c_str(), &status), 0);
    const auto device = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    // Both mounts carry the file's real device number, so that number cannot choose between them.
    // The longer mount point that holds the path must win.
    writeFile(folder / "mountinfo", "27 1 " + device + " / / rw - ext4 /dev/root rw\n" + "31 27 " + device + " / " +
                                        (folder / "volume").string() + " rw - ext4 /dev/root rw\n");
    LinuxVolumes volumes(folder / "mountinfo", folder / "sys");

    EXPECT_EQ(volumes.volumePath((folder / "volume/bin/app").string()), (folder / "volume").string());
    EXPECT_EQ(volumes.volumePath((folder / "mountinfo").string()), "/");
    // The path lies under a mount point, but the file has to exist for its volume to be given.
    EXPECT_FALSE(volumes.volumePath((folder / "volume/missing").string()));
    EXPECT_FALSE(volumes.volumePath(""));

    // This machine's own table.
    LinuxVolumes system;
    const auto volume = system.volumePath("/usr/bin/sleep");
    ASSERT_TRUE(volume);
    // Where /usr/bin is mounted differs between machines, so the check is only that the volume is
    // a prefix of the path.
    EXPECT_TRUE(std::string_view("/usr/bin/sleep").starts_with(*volume)) << *volume;
}

// Mounting over a folder changes the volume of the paths in it, also of a path asked for before.
TEST(LinuxVolumes, APathIsJudgedAgainAfterAMountChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    TemporaryFolder folder;
    const auto program = folder / "volume/app";
    writeFile(program, "app");
    std::optional<std::string> before, after;
    std::string failure;
    // In a mount namespace of the thread's own, gone with the thread: nothing is left mounted.
    std::thread([&] {
        // Making the mounts private, all the way down, keeps the tmpfs below from spreading to the
        // machine's own namespace, where "/" is often shared.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failure = "cannot make a mount namespace";
            return;
        }
        // After unshare the thread's namespace differs from the main thread's, which is the one
        // /proc/self would show.
        LinuxVolumes volumes("/proc/thread-self/mountinfo");
        before = volumes.volumePath(program.string());
        if (::mount("tolva-test", (folder / "volume").c_str(), "tmpfs", 0, nullptr) != 0) {
            failure = "cannot mount";
            return;
        }
        // The new tmpfs is empty and hides the first file, and a missing file has no volume, so
        // the program is written again at the same path.
        writeFile(program, "another app");
        after = volumes.volumePath(program.string());
        ::umount((folder / "volume").c_str());
    }).join();
    // The skip is made here because GTEST_SKIP returns only from the function it stands in; inside
    // the thread it would end the lambda and let the test go on.
    if (!failure.empty()) GTEST_SKIP() << failure;
    ASSERT_TRUE(before);
    // What holds the temporary folder depends on the machine, so the first answer is checked only
    // for not being the folder itself.
    EXPECT_NE(before, (folder / "volume").string());
    EXPECT_EQ(after, (folder / "volume").string());
}

}  // namespace
}  // namespace tolva::platform
