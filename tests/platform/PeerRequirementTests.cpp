#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "LinkAddress.h"
#include "PeerRequirement.h"
#include "support/LinkTestSupport.h"

namespace tolva::platform {
namespace {

using testing::SocketFolder;
using testing::thisProgram;

const PeerCredentials ourselves{getpid(), getuid(), getgid()};

TEST(PeerRequirement, PeerMustRunTheSameProgramFileAsTheRightUser) {
    SocketFolder folder;
    const auto alias = folder.path() / "alias";
    std::filesystem::create_symlink(thisProgram(), alias);
    const auto copy = folder.path() / "copy";
    std::filesystem::copy_file(thisProgram(), copy);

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
    if (geteuid() == 0) GTEST_SKIP() << "root reads every process's program";
    SocketFolder folder;
    const auto hidden = folder.path() / "4242";
    std::filesystem::create_directory(hidden);
    chmod(hidden.c_str(), 0);
    const PeerRequirement forRoot(thisProgram(), 0u, folder.path());
    EXPECT_TRUE(forRoot.check({4242, 0, 0}));
    EXPECT_FALSE(PeerRequirement(thisProgram(), std::nullopt, folder.path()).check({4242, 0, 0}));
    chmod(hidden.c_str(), 0755);
}

TEST(LinkAddress, ServiceNamesBecomeSocketFilesInTheirFolder) {
    EXPECT_EQ(LinkAddress::forService("BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.212", "/run/tolva"),
              std::filesystem::path("/run/tolva/BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.212.sock"));
    for (const auto* name : {"", "..", ".hidden", "a/b", "../x", "a b", "name\n"}) {
        const auto path = LinkAddress::forService(name, "/run/tolva");
        ASSERT_FALSE(path) << name;
        EXPECT_EQ(path.error().code, LinkError::Code::invalidAddress);
    }
    EXPECT_FALSE(LinkAddress::forService(std::string(100, 'a'), "/run/tolva"));
}

}  // namespace
}  // namespace tolva::platform
