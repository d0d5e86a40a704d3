/*
 * Checks how an audit token becomes the identity of the program behind a process, and how a
 * program's path is judged to lie on an external drive. The tests fill fake process, code-signing
 * and volume platforms, ask the resolver through a bench, and compare the identity, the log text
 * or the fakes' call counters. Those counters make caching visible: a repeated question that
 * leaves its counter unchanged was answered from the cache. The resolver shares the fakes with the
 * bench, so a test can change what they report between two calls.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <memory>
#include <sstream>

#include "attribution/AuditToken.h"
#include "attribution/FakeIdentityPlatform.h"
#include "attribution/IdentityPrinting.h"
#include "attribution/IdentityResolver.h"

namespace tolva {
namespace {

using platform::CodeRequirement;
using platform::SigningInformation;
using platform::VolumeFlags;
using testing::FakeCodeSigning;
using testing::FakeProcessCode;
using testing::FakeVolumes;

// Equal pid and version give equal bytes, so a second call stands for the same process
// incarnation. The user and group are both 1000, which is the number an identity can still carry
// when the program is unknown.
std::vector<std::uint8_t> tokenOf(std::int32_t pid, std::int32_t version) {
    return AuditToken{.pid = pid, .pidVersion = version, .uid = 1000, .gid = 1000}.bytes();
}

// A resolver over fakes whose log lines a test can read.
struct ResolverBench {
    std::shared_ptr<FakeProcessCode> processes = std::make_shared<FakeProcessCode>();
    std::shared_ptr<FakeCodeSigning> signing = std::make_shared<FakeCodeSigning>();
    std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
    // Declared before the resolver because the log sink keeps a reference to this stream: members
    // are destroyed in reverse order, so the resolver goes first.
    std::ostringstream logged;
    std::unique_ptr<IdentityResolver> resolver;

    ResolverBench() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
        // Level and message only, with no timestamp, so that tests can compare whole log texts
        // exactly.
        sink->set_pattern("%l: %v");
        resolver = std::make_unique<IdentityResolver>(IdentityResolver::Platform{processes, signing, volumes},
                                                      std::make_shared<spdlog::logger>("identity-test", sink));
    }
    ResolvedIdentity resolve(std::int32_t pid, std::int32_t version) {
        // Held in a local because the span only points at the bytes, which must live until resolve
        // returns.
        const auto token = tokenOf(pid, version);
        return resolver->resolve(std::span<const std::uint8_t>(token));
    }
};

// The identity of code with no proven name or team: only its path is filled in. `platform` marks a
// program counted as the system's own, `invalid` one whose claim failed its proof.
AppIdentity unsignedApp(std::string path, bool platform = false, bool invalid = false) {
    return {std::nullopt, std::nullopt, std::move(path), platform, invalid};
}

TEST(IdentityResolver, TokensThatAreNotThirtyTwoBytesAreAnUnidentifiedProgramWithPidZero) {
    ResolverBench bench;
    bench.processes->inspectable[{77, 1}] = {"/usr/bin/curl"};
    auto token = tokenOf(77, 1);
    const ResolvedIdentity nobody{.app = AppIdentity::unknown, .unidentified = true};
    // The sizes run on the same vector in this order. Size 0 drops the original bytes, so the 31
    // and 33 byte tokens that follow consist of zeros only.
    for (const std::size_t size : {0, 31, 33}) {
        token.resize(size, 0);
        EXPECT_EQ(bench.resolver->resolve(std::span<const std::uint8_t>(token)), nobody) << size;
    }
    EXPECT_EQ(bench.resolver->resolve(std::nullopt), nobody);
    // No lookup at all: a missing or wrongly sized token is turned away before the process
    // platform is asked.
    EXPECT_EQ(bench.processes->guestLookups, 0);
}

TEST(IdentityResolver, ResolvesEachProcessIncarnationOnce) {
    ResolverBench bench;
    bench.processes->inspectable[{77, 1}] = {"/usr/bin/curl"};
    bench.processes->inspectable[{77, 2}] = {"/usr/bin/wget"};
    // The claim and its proof are separate entries, and curl needs both to keep its name. wget
    // gets neither and so comes back with its path alone.
    bench.signing->information["/usr/bin/curl"] = {"curl", std::nullopt, true};
    bench.signing->proven.insert({"/usr/bin/curl", CodeRequirement::platform("curl")});

    const AppIdentity curl{"curl", std::nullopt, "/usr/bin/curl", true, false};
    EXPECT_EQ(bench.resolve(77, 1).app, curl);
    EXPECT_EQ(bench.resolve(77, 1).app, curl);
    EXPECT_EQ(bench.processes->guestLookups, 1);

    // The same id with a new version is another process.
    EXPECT_EQ(bench.resolve(77, 2).app, unsignedApp("/usr/bin/wget"));
    EXPECT_EQ(bench.processes->guestLookups, 2);
    // Unsigned code that could be inspected is an ordinary result and logs nothing.
    EXPECT_EQ(bench.logged.str(), "");
}

// A process that executes another program keeps its id and start time; it is not the program it
// was when it was first resolved.
TEST(IdentityResolver, AProcessThatExecutesAnotherProgramIsResolvedAgain) {
    ResolverBench bench;
    bench.processes->inspectable[{77, 1}] = {"/usr/bin/bash"};
    bench.signing->information["/usr/bin/bash"] = {"bash", std::nullopt, true};
    bench.signing->proven.insert({"/usr/bin/bash", CodeRequirement::platform("bash")});
    EXPECT_EQ(bench.resolve(77, 1).app, (AppIdentity{"bash", std::nullopt, "/usr/bin/bash", true, false}));

    // The token stays the same while the program behind it changes, so a cache entry cannot be
    // trusted on pid and version alone. The three resolves cost two lookups: one for bash, one for
    // the copy, and none for the repeat.
    bench.processes->inspectable[{77, 1}] = {"/home/u/copy-of-curl"};
    EXPECT_EQ(bench.resolve(77, 1).app, unsignedApp("/home/u/copy-of-curl"));
    EXPECT_EQ(bench.resolve(77, 1).app, unsignedApp("/home/u/copy-of-curl"));
    EXPECT_EQ(bench.processes->guestLookups, 2);
}

// What the code claims and proves, and the identity that results.
TEST(IdentityResolver, BelievesOnlyTheClaimsTheCodeProves) {
    struct Case {
        const char* what;
        // In order: the claimed name, the claimed team, and whether the code claims to come from
        // the distribution.
        SigningInformation information;
        // These two say which requirement the fake will confirm, whatever the code claims about
        // itself.
        bool platformProven;
        bool developerProven;
        AppIdentity expected;
    };
    const std::string path = "/opt/app/bin/app";
    // A claim that fails its proof gives an invalid identity without a name, as when the checksum
    // differs. Code with nothing to prove, for want of a name or a team, is merely unsigned. The
    // distribution's proof also counts when the code does not claim it: curl with a false flag
    // still ends up as platform code.
    const Case cases[] = {
        {"distribution code, proven",
         {"curl", std::nullopt, true},
         true,
         false,
         {"curl", std::nullopt, path, true, false}},
        {"distribution code, checksum differs",
         {"curl", std::nullopt, true},
         false,
         false,
         unsignedApp(path, false, true)},
        {"distribution code without a name", {std::nullopt, std::nullopt, true}, true, false, unsignedApp(path)},
        {"other code that is the distribution's",
         {"curl", std::nullopt, false},
         true,
         false,
         {"curl", std::nullopt, path, true, false}},
        {"other code without a team", {"curl", std::nullopt, false}, false, false, unsignedApp(path)},
        {"a publisher's app, proven",
         {"org.example.App", "flatpak", false},
         false,
         true,
         {"org.example.App", "flatpak", path, false, false}},
        {"a publisher's app that fails its proof",
         {"org.example.App", "flatpak", false},
         false,
         false,
         unsignedApp(path, false, true)},
        {"code that claims nothing", {}, true, true, unsignedApp(path)},
    };
    for (const auto& c : cases) {
        // A fresh bench for each case, since all of them use the same token and path and would
        // otherwise meet the previous case's cached identity.
        ResolverBench bench;
        bench.processes->inspectable[{9, 9}] = {path};
        bench.signing->information[path] = c.information;
        // Code without a name still gets its proofs registered, under an empty one, and the table
        // expects it to stay unsigned all the same.
        const auto identifier = c.information.identifier.value_or("");
        if (c.platformProven) bench.signing->proven.insert({path, CodeRequirement::platform(identifier)});
        if (c.developerProven) {
            bench.signing->proven.insert(
                {path, CodeRequirement::developer(identifier, c.information.teamIdentifier.value_or(""))});
        }
        EXPECT_EQ(bench.resolve(9, 9).app, c.expected) << c.what;
    }
}

TEST(IdentityResolver, FallsBackToThePathWhenTheProcessCannotBeInspected) {
    ResolverBench bench;
    // These processes refuse inspection but still reveal a path. Only the file of pid 12 can be
    // opened, so only there can a signature replace the judgement by folder.
    bench.processes->pathOnly[{10, 1}] = "/usr/libexec/helper";
    bench.processes->pathOnly[{11, 1}] = "/usr/local/bin/tool";
    bench.processes->pathOnly[{12, 1}] = "/usr/bin/curl";
    bench.signing->openable.insert("/usr/bin/curl");
    bench.signing->information["/usr/bin/curl"] = {"curl", std::nullopt, true};
    bench.signing->proven.insert({"/usr/bin/curl", CodeRequirement::platform("curl")});

    // Under /usr with no readable signature: the system's own, quietly.
    EXPECT_EQ(bench.resolve(10, 1).app, unsignedApp("/usr/libexec/helper", true));
    EXPECT_EQ(bench.logged.str(), "error: guest code lookup failed: 3\n");
    // Empties the stream so that the next comparison sees only the lines of the next resolve.
    bench.logged.str("");
    // Under /usr/local: nobody's, and said so.
    EXPECT_EQ(bench.resolve(11, 1).app, unsignedApp("/usr/local/bin/tool"));
    EXPECT_EQ(bench.logged.str(),
              "error: guest code lookup failed: 3\n"
              "error: no signing identity for pid 11; using path /usr/local/bin/tool\n");
    // A file that can be opened is judged by its own code.
    EXPECT_EQ(bench.resolve(12, 1).app, (AppIdentity{"curl", std::nullopt, "/usr/bin/curl", true, false}));

    // Exited: nothing but its id, which names no program, and this incarnation only.
    bench.logged.str("");
    // The pid and the 1000 come from the token itself, which is all that remains once neither code
    // nor path can be read.
    EXPECT_EQ(bench.resolve(13, 5), (ResolvedIdentity{AppIdentity::unknown, 13, 1000u, std::nullopt, true}));
    EXPECT_EQ(bench.logged.str(),
              "error: guest code lookup failed: 3\n"
              "error: no program can be read for pid 13; its flow is an unidentified program's\n");
    // The unidentified answer belonged to version 5; version 6 of the same pid is looked up
    // afresh.
    bench.processes->inspectable[{13, 6}] = {"/usr/bin/wget"};
    EXPECT_EQ(bench.resolve(13, 6).app, unsignedApp("/usr/bin/wget"));
}

// Out of descriptors, a process's code cannot be read: its program is named by its path, and the
// resolver says once that it runs short.
TEST(IdentityResolver, OutOfDescriptorsProgramsAreNamedByTheirPathsAndItSaysSoOnce) {
    ResolverBench bench;
    // EMFILE is the error for a process that has reached its own limit of open files.
    bench.processes->refusal = EMFILE;
    bench.processes->pathOnly[{20, 1}] = "/usr/bin/python3.11";
    bench.processes->pathOnly[{21, 1}] = "/usr/bin/python3.11";
    // Two processes are needed to show that the message is not repeated. The path lies under /usr,
    // so the fallback counts the program as the system's own.
    for (const auto pid : {20, 21}) EXPECT_EQ(bench.resolve(pid, 1).app, unsignedApp("/usr/bin/python3.11", true));
    const auto logged = bench.logged.str();
    constexpr std::string_view saying = "critical: out of file descriptors";
    const auto said = logged.find(saying);
    EXPECT_NE(said, std::string::npos) << logged;
    // Searches behind the first hit and without the level prefix, so a repeat at another log level
    // would be found too.
    EXPECT_EQ(logged.find("out of file descriptors", said + saying.size()), std::string::npos) << logged;
}

TEST(IdentityResolver, ReplacesBytesOfAPathThatAreNotUTF8) {
    ResolverBench bench;
    // The byte E9 opens a three-byte UTF-8 sequence that never continues. It is replaced by
    // U+FFFD, whose encoding is EF BF BD.
    bench.processes->inspectable[{5, 5}] = {"/home/u/caf\xe9"};
    EXPECT_EQ(bench.resolve(5, 5).app.path, "/home/u/caf\xEF\xBF\xBD");
}

TEST(IdentityResolver, EmptiesItsCacheWholeOnceItHoldsMoreThan4096Processes) {
    ResolverBench bench;
    constexpr auto limit = static_cast<std::int32_t>(IdentityResolver::identityCacheLimit);
    // Registers limit + 1 processes; the line below adds the one that makes the cache overflow.
    for (std::int32_t pid = 1; pid <= limit + 1; ++pid) bench.processes->inspectable[{pid, 1}] = {"/bin/p"};
    bench.processes->inspectable[{limit + 2, 1}] = {"/bin/p"};

    for (std::int32_t pid = 1; pid <= limit + 1; ++pid) bench.resolve(pid, 1);
    // The 4,097th is kept with all the others.
    bench.resolve(1, 1);
    bench.resolve(limit + 1, 1);
    // 4,097 lookups for 4,099 resolves: the first and the last process were both still cached. The
    // size is tested before storing, and 4,096 entries are not yet more than the limit.
    EXPECT_EQ(bench.processes->guestLookups, limit + 1);
    // Storing the 4,098th empties the cache first.
    bench.resolve(limit + 2, 1);
    bench.resolve(limit + 2, 1);
    // The process that caused the emptying is itself stored afterwards, so its repeat costs
    // nothing. Pid 1 is gone by then and raises the count to 4,099.
    EXPECT_EQ(bench.processes->guestLookups, limit + 2);
    bench.resolve(1, 1);
    EXPECT_EQ(bench.processes->guestLookups, limit + 3);
}

TEST(IdentityResolver, AProgramIsOnAnExternalDriveWhenItsVolumeIsRemovableAndNotInternal) {
    struct Case {
        const char* path;
        std::optional<VolumeFlags> flags;
        bool external;
    };
    // Only removable together with a known "not internal" gives true. STICK and CARD differ in
    // `ejectable` alone and agree, so that flag decides nothing; an unknown `internal` counts as
    // not external.
    const Case cases[] = {
        {"/media/u/STICK/app", VolumeFlags{.removable = true, .internal = false, .ejectable = true}, true},
        {"/media/u/CARD/app", VolumeFlags{.removable = true, .internal = false, .ejectable = false}, true},
        {"/usr/bin/app", VolumeFlags{.removable = false, .internal = true, .ejectable = false}, false},
        {"/mnt/dvd/app", VolumeFlags{.removable = true, .internal = true, .ejectable = false}, false},
        // Not removable: internal or not, it counts as the machine's own.
        {"/mnt/san/app", VolumeFlags{.removable = false, .internal = false, .ejectable = false}, false},
        {"/mnt/odd/app", VolumeFlags{.removable = true, .internal = std::nullopt, .ejectable = true}, false},
        {"/proc/self/exe", std::nullopt, false},
        {"/nowhere/app", std::nullopt, false},
        {"", std::nullopt, false},
    };
    ResolverBench bench;
    for (const auto& c : cases) {
        const std::string path = c.path;
        // These paths get no volume at all, unlike /proc/self/exe, which has a volume but no flags
        // for it.
        if (path.empty() || path.starts_with("/nowhere")) continue;
        // The folder serves as the volume: "/media/u/STICK/app" lies on "/media/u/STICK".
        const auto volume = path.substr(0, path.rfind('/'));
        bench.volumes->volumeOfPath[path] = volume;
        if (c.flags) bench.volumes->flagsOfVolume[volume] = *c.flags;
    }
    for (const auto& c : cases) EXPECT_EQ(bench.resolver->isOnExternalDrive(c.path), c.external) << c.path;
}

TEST(IdentityResolver, AsksForEachVolumeOnceAndEmptiesTheVolumeCacheWholePast64) {
    ResolverBench bench;
    constexpr int limit = static_cast<int>(IdentityResolver::volumeCacheLimit);
    const auto pathOn = [](int volume) { return "/media/v" + std::to_string(volume) + "/app"; };
    // Volumes 0 to 65, which is one more than the cache can hold before it is emptied.
    for (int volume = 0; volume <= limit + 1; ++volume) {
        bench.volumes->volumeOfPath[pathOn(volume)] = "/media/v" + std::to_string(volume);
        bench.volumes->volumeOfPath["/media/v" + std::to_string(volume) + "/other"] =
            "/media/v" + std::to_string(volume);
    }

    // Two programs on one volume: one question.
    bench.resolver->isOnExternalDrive(pathOn(0));
    bench.resolver->isOnExternalDrive("/media/v0/other");
    EXPECT_EQ(bench.volumes->flagReads, 1);

    for (int volume = 1; volume <= limit; ++volume) bench.resolver->isOnExternalDrive(pathOn(volume));
    bench.resolver->isOnExternalDrive(pathOn(0));
    // Volumes 0 to 64 cost one read each, 65 in all, and asking for volume 0 again adds none.
    EXPECT_EQ(bench.volumes->flagReads, limit + 1);
    // The 66th volume finds 65 stored and empties the cache first.
    bench.resolver->isOnExternalDrive(pathOn(limit + 1));
    bench.resolver->isOnExternalDrive(pathOn(0));
    // Two more reads, 67 in all: one for volume 65, and one for volume 0, whose entry was lost in
    // the emptying.
    EXPECT_EQ(bench.volumes->flagReads, limit + 3);
}

}  // namespace
}  // namespace tolva
