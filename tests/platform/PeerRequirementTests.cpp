/*
 * Tests of the check that a link's peer is the expected program run by the expected user, and of
 * the socket paths made from service names. PeerRequirement::check takes the peer's credentials,
 * with an optional pin on its process, and gives either success or a peerRefused error. Several
 * cases use this test process as its own peer; others fork or spawn a child, which has to be
 * collected afterwards.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkAddress.h"
#include "PeerRequirement.h"
#include "support/LinkTestSupport.h"

namespace tolva::platform {
namespace {

using testing::SocketFolder;
using testing::thisProgram;

// Filled in once at program start, so in a forked child it would still name the parent.
const PeerCredentials ourselves{getpid(), getuid(), getgid()};

TEST(PeerRequirement, PeerMustRunTheSameProgramFileAsTheRightUser) {
    SocketFolder folder;
    // The link and the copy separate a file from its path and its contents: the link leads to the
    // same file and passes, while the copy has equal bytes but is another file and is refused.
    const auto alias = folder.path() / "alias";
    std::filesystem::create_symlink(thisProgram(), alias);
    const auto copy = folder.path() / "copy";
    std::filesystem::copy_file(thisProgram(), copy);

    // A requirement without a user accepts any user. Pid 0 is what the kernel reports for a peer
    // outside this process's pid namespace, and 0x3fffffff lies above the highest pid Linux hands
    // out, so no live process can have it.
    const struct {
        const char* name;
        PeerRequirement requirement;
        PeerCredentials peer;
        bool accepted;
    } cases[] = {
        {"this program", PeerRequirement(thisProgram(), getuid()), ourselves, true},
        {"any user", PeerRequirement(thisProgram()), ourselves, true},
        {"another path to the same file", PeerRequirement(alias), ourselves, true},
        {"an identical copy", PeerRequirement(copy), ourselves, false},
        {"another program", PeerRequirement("/bin/sh"), ourselves, false},
        {"another user", PeerRequirement(thisProgram(), getuid() + 1), ourselves, false},
        {"an invisible process", PeerRequirement(thisProgram()), {0, getuid(), getgid()}, false},
        {"a process that is gone", PeerRequirement(thisProgram()), {0x3fffffff, getuid(), getgid()}, false},
        {"a missing program", PeerRequirement(folder.path() / "missing"), ourselves, false},
    };
    for (const auto& c : cases) {
        const auto verdict = c.requirement.check(c.peer);
        EXPECT_EQ(verdict.has_value(), c.accepted) << c.name;
        if (!verdict) {
            EXPECT_EQ(verdict.error().code, LinkError::Code::peerRefused) << c.name;
        }
    }
}

TEST(PeerRequirement, RootPeerWhoseProgramWeMayNotReadPassesOnItsUserAlone) {
    // As root, this process is the root peer and a child that became another user checks it;
    // otherwise this process checks the system's first process.
    const bool root = geteuid() == 0;
    const pid_t rootPeer = root ? getpid() : 1;
    struct stat owner {};
    // The owner of the /proc folder tells whom the process runs as. Inside a container the first
    // process may be hidden or belong to another user, and then there is nothing to test.
    if (stat(("/proc/" + std::to_string(rootPeer)).c_str(), &owner) != 0 || owner.st_uid != 0) {
        GTEST_SKIP() << "no root process to check";
    }
    const PeerRequirement forRoot(thisProgram(), 0u);
    const PeerRequirement forAnyone(thisProgram());
    const PeerCredentials peer{rootPeer, 0, 0};
    // A child can hand back only an exit status, so the two verdicts are packed into bits: 1 for
    // forRoot and 2 for forAnyone. The expected result is 1; a 3 would mean that an unreadable
    // program passed without a required user.
    const auto verdicts = [&] { return (forRoot.check(peer) ? 1 : 0) | (forAnyone.check(peer) ? 2 : 0); };

    const int passed = root ? testing::exitStatusAs(testing::otherUser, testing::otherGroup, verdicts) : verdicts();
    ASSERT_GE(passed, 0);
    EXPECT_TRUE(passed & 1);
    EXPECT_FALSE(passed & 2);
}

TEST(PeerRequirement, OnlyThePeerProcessItselfPassesNotALaterHolderOfItsPid) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    // The pin must be taken before waitpid: until then the child keeps its pid, even as a zombie,
    // and afterwards the number may go to another process.
    const auto exitedChild = ProcessPin::ofPid(child);
    ASSERT_TRUE(exitedChild);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    // This process stands in for a new holder of the peer's pid: it runs the right program.
    const struct {
        const char* name;
        std::optional<ProcessPin> pin;
        bool accepted;
    } cases[] = {
        {"the peer itself", ProcessPin::ofPid(getpid()), true},
        {"pinned by the check", std::nullopt, true},
        {"a peer that exited", exitedChild, false},
        {"a peer gone before it was pinned", ProcessPin::exited(), false},
    };
    const PeerRequirement requirement(thisProgram(), getuid());
    for (const auto& c : cases) {
        // Pid, user and program are right in each case, so the pin alone decides. Without one, the
        // check has to pin the pid itself.
        const auto verdict = requirement.check({getpid(), getuid(), getgid(), c.pin});
        EXPECT_EQ(verdict.has_value(), c.accepted) << c.name;
        if (!verdict) {
            EXPECT_EQ(verdict.error().code, LinkError::Code::peerRefused) << c.name;
        }
    }
    EXPECT_FALSE(exitedChild->isAlive());
    EXPECT_TRUE(ProcessPin::ofPid(getpid())->isAlive());
}

TEST(LinkAddress, ServiceNamesBecomeSocketFilesInTheirFolder) {
    EXPECT_EQ(LinkAddress::forService("BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.212", "/run/tolva"),
              std::filesystem::path("/run/tolva/BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.212.sock"));
    // A name has to be a single, visible path component, so empty names, leading dots, slashes,
    // blanks and control characters are refused.
    for (const auto* name : {"", "..", ".hidden", "a/b", "../x", "a b", "name\n"}) {
        const auto path = LinkAddress::forService(name, "/run/tolva");
        ASSERT_FALSE(path) << name;
        EXPECT_EQ(path.error().code, LinkError::Code::invalidAddress);
    }
    // "/run/tolva/" has 11 characters, the name 100 and ".sock" 5: 116 in all, more than the 108
    // bytes of a Unix socket address on Linux.
    EXPECT_FALSE(LinkAddress::forService(std::string(100, 'a'), "/run/tolva"));
}

TEST(PeerRequirement, APeerWithForeignCodeInItIsRefused) {
    // The program file is the required one throughout. The library path names a folder that does
    // not exist and is refused all the same: setting the variable is enough.
    const struct {
        const char* name;
        std::string variable;  // in its environment at start
        bool traced;           // by this process
        bool accepted;
    } cases[] = {
        {"the program as it is", "TOLVA_TEST=1", false, true},
        {"a preloaded library", "LD_PRELOAD=libm.so.6", false, false},
        {"another library path", "LD_LIBRARY_PATH=/nonexistent", false, false},
        {"a traced program", "TOLVA_TEST=1", true, false},
    };
    for (const auto& c : cases) {
        std::string program = "/bin/sleep", seconds = "30", variable = c.variable;
        char* arguments[] = {program.data(), seconds.data(), nullptr};
        // The child gets this one variable and inherits nothing, so settings of the test's own
        // environment cannot change the result.
        char* environment[] = {variable.data(), nullptr};
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment), 0) << c.name;
        // PTRACE_SEIZE attaches without stopping the child, which can therefore go on to start its
        // program.
        const bool traced = c.traced && ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
        ASSERT_EQ(traced, c.traced) << c.name;
        // posix_spawn may return before the new program's environment is in place.
        const auto started = "/proc/" + std::to_string(child) + "/environ";
        // An empty file means the environment is not there yet. The file is opened afresh on each
        // try, 1 ms apart, for about five seconds at least.
        for (int tries = 0; tries < 5000; ++tries) {
            std::ifstream in(started);
            if (in.peek() != std::ifstream::traits_type::eof()) break;
            usleep(1000);
        }
        const auto verdict = PeerRequirement(program).check({child, getuid(), getgid()});
        EXPECT_EQ(verdict.has_value(), c.accepted) << c.name << ": " << (verdict ? "" : verdict.error().message);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

}  // namespace
}  // namespace tolva::platform
