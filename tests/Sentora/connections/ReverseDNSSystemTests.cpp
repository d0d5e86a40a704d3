// The system's reverse look-up, against what `getent hosts` says of the same address.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "Command.h"
#include "connections/ReverseDNS.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

void write(const std::filesystem::path& file, std::string_view text) { std::ofstream(file) << text; }

// The first name `getent hosts` gives for the address, or none when it knows no name.
std::optional<std::string> getentName(const std::string& address) {
    const auto result = tolva::platform::runCommand({"/usr/bin/getent", "hosts", address});
    if (!result || result->status != 0) return std::nullopt;
    std::istringstream fields(result->output);
    std::string shownAddress, name;
    fields >> shownAddress >> name;
    return name.empty() ? std::nullopt : std::optional(name);
}

// Where the machine's hosts file names no loopback address, both give none.
TEST(ReverseDNSSystem, LoopbackIsNamedAsGetentNamesIt) {
    for (const std::string address : {"127.0.0.1", "::1"}) {
        EXPECT_EQ(ReverseDNS::resolve(address), getentName(address)) << address;
    }
}

TEST(ReverseDNSSystem, TextThatIsNoAddressHasNoName) {
    for (const char* text : {"", "example.com", "300.1.2.3", "1:2:3", "::1::2"}) {
        EXPECT_FALSE(ReverseDNS::resolve(text)) << text;
    }
}

// In a mount namespace of its own, a thread sees a hosts file and a name-service order of the
// test's making: the test's names come from the file, and an address it does not list has none.
TEST(ReverseDNSSystem, NamesComeFromTheHostsFileAndAnUnlistedAddressHasNone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a hosts file of its own";
    tolva::testing::TemporaryFolder folder;
    write(folder / "hosts", "203.0.113.77 printer.tolva-test office\n2001:db8::77 nas.tolva-test\n");
    write(folder / "nsswitch.conf", "hosts: files\n");

    std::string failure;
    struct Seen {
        std::optional<std::string> resolved;
        std::optional<std::string> getent;
    };
    std::map<std::string, Seen> seen;
    std::thread inside([&] {
        // Mounts made after this stay in this thread's namespace, which ends with the thread.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failure = std::string("cannot make a mount namespace: ") + std::strerror(errno);
            return;
        }
        for (const char* file : {"hosts", "nsswitch.conf"}) {
            const auto target = std::string("/etc/") + file;
            if (::mount((folder / file).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                failure = "cannot mount " + target + ": " + std::strerror(errno);
                return;
            }
        }
        for (const std::string address : {"203.0.113.77", "2001:db8::77", "203.0.113.78"}) {
            seen[address] = {ReverseDNS::resolve(address), getentName(address)};
        }
    });
    inside.join();
    if (!failure.empty()) GTEST_SKIP() << failure;
    EXPECT_EQ(seen["203.0.113.77"].getent, "printer.tolva-test");
    EXPECT_EQ(seen["203.0.113.77"].resolved, "printer.tolva-test");
    EXPECT_EQ(seen["2001:db8::77"].resolved, seen["2001:db8::77"].getent);
    EXPECT_EQ(seen["2001:db8::77"].resolved, "nas.tolva-test");
    EXPECT_FALSE(seen["203.0.113.78"].getent);
    EXPECT_FALSE(seen["203.0.113.78"].resolved);
}

}  // namespace
}  // namespace sentora
