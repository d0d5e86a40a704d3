#include <gtest/gtest.h>

#include <sched.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>
#include <barrier>
#include <fstream>
#include <thread>

#include "DpkgDatabase.h"
#include "ExecutedPrograms.h"
#include "ImageDigests.h"
#include "KernelFiles.h"
#include "PackageProvenance.h"
#include "ProcessCode.h"
#include "Volumes.h"
#include "attribution/AuditToken.h"
#include "attribution/IdentityPrinting.h"
#include "attribution/IdentityResolver.h"
#include "platform/IdentityTestSupport.h"
#include "support/SpawnedProcess.h"
#include "support/TemporaryFolder.h"

// The resolver on this machine's /proc, package database and mounts, with processes the tests run.
namespace tolva {
namespace {

using testing::FakeDpkgDatabase;
using testing::md5sumOf;
using testing::SpawnedProcess;
using testing::TemporaryFolder;
using testing::writeFile;

const std::string python = "/usr/bin/python3";
// What /usr/bin/python3 runs (it is a link), and the package that installed it.
const std::string pythonProgram = std::filesystem::canonical(python).string();
const std::vector<std::string> waitForever = {"-c", "import time; time.sleep(60)"};

struct SystemResolver {
    std::shared_ptr<platform::LinuxProcessCode> processes = std::make_shared<platform::LinuxProcessCode>();
    std::shared_ptr<platform::ImageDigests> digests = std::make_shared<platform::ImageDigests>();
    IdentityResolver resolver;

    // This machine's packages, or those of `fake`; the execs `executed` captured.
    explicit SystemResolver(const FakeDpkgDatabase* fake = nullptr,
                            std::shared_ptr<const platform::ExecutedPrograms> executed = nullptr)
        : resolver({processes,
                    std::make_shared<platform::PackageProvenance>(
                        std::make_shared<platform::DpkgDatabase>(fake ? fake->admin() : "/var/lib/dpkg"),
                        std::make_shared<platform::DistributionPackages>(
                            fake ? fake->distribution() : platform::DistributionPackages::Locations{}),
                        digests, platform::PackageProvenance::Locations{}),
                    std::make_shared<platform::LinuxVolumes>(), std::move(executed)},
                   std::make_shared<spdlog::logger>("identity-system-test",
                                                    std::make_shared<spdlog::sinks::null_sink_mt>())) {}

    std::vector<std::uint8_t> tokenOf(pid_t pid) const {
        const auto version = processes->version(pid);
        EXPECT_TRUE(version) << pid;
        return AuditToken{.pid = pid, .pidVersion = version.value_or(0)}.bytes();
    }
    ResolvedIdentity resolve(pid_t pid) {
        const auto token = tokenOf(pid);
        return resolver.resolve(std::span<const std::uint8_t>(token));
    }
};

std::string pythonPackage() {
    const auto owners = platform::DpkgDatabase().owners(pythonProgram);
    return owners.empty() ? "" : owners.front();
}

// A copy of the interpreter with one letter of its help text changed: it still runs, but it is not
// the file its package installed.
std::filesystem::path modifiedCopy(const std::filesystem::path& folder) {
    std::ifstream in(pythonProgram, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto help = bytes.find("issue warnings about");
    EXPECT_NE(help, std::string::npos);
    if (help != std::string::npos) bytes[help] = 'I';
    const auto copy = folder / "python3";
    writeFile(copy, bytes);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    return copy;
}

TEST(IdentityResolverOnThisSystem, APackagedProgramIsItsPackageAndTheSystems) {
    const auto package = pythonPackage();
    ASSERT_FALSE(package.empty());
    SystemResolver system;
    std::vector<std::string> arguments = {python};
    arguments.insert(arguments.end(), waitForever.begin(), waitForever.end());
    SpawnedProcess process(arguments);

    const auto resolved = system.resolve(process.pid());
    EXPECT_EQ(resolved.app, (AppIdentity{package, std::nullopt, pythonProgram, true, false}));
    EXPECT_EQ(resolved.pid, process.pid());
    EXPECT_EQ(resolved.executable, platform::FileIdentity::ofPath(pythonProgram));
    EXPECT_EQ(resolved.app.appKey(), "system:" + package);
}

TEST(IdentityResolverOnThisSystem, AScriptIsChargedToItsInterpreter) {
    TemporaryFolder folder;
    const auto script = folder / "tool.py";
    writeFile(script, "#!" + python + "\nimport time\ntime.sleep(60)\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    SystemResolver system;
    SpawnedProcess process({script.string()});
    EXPECT_EQ(system.resolve(process.pid()).app,
              (AppIdentity{pythonPackage(), std::nullopt, pythonProgram, true, false}));
}

TEST(IdentityResolverOnThisSystem, AModifiedCopyElsewhereIsOnlyItsPath) {
    TemporaryFolder folder;
    const auto copy = modifiedCopy(folder.path());
    SystemResolver system;
    std::vector<std::string> arguments = {copy.string()};
    arguments.insert(arguments.end(), waitForever.begin(), waitForever.end());
    SpawnedProcess process(arguments);

    const auto identity = system.resolve(process.pid()).app;
    EXPECT_EQ(identity, (AppIdentity{std::nullopt, std::nullopt, copy.string(), false, false}));
    EXPECT_TRUE(identity.appKey().starts_with("path:")) << identity.appKey();
}

// The package database records another checksum than the file that runs has: the program claims
// its package and fails the proof.
TEST(IdentityResolverOnThisSystem, APackagedProgramThatDiffersFromItsChecksumIsInvalid) {
    TemporaryFolder folder;
    const auto copy = modifiedCopy(folder.path());
    FakeDpkgDatabase dpkg(folder / "admin");
    dpkg.install(pythonPackage(), pythonProgram, md5sumOf(copy));
    SystemResolver system(&dpkg);
    std::vector<std::string> arguments = {python};
    arguments.insert(arguments.end(), waitForever.begin(), waitForever.end());
    SpawnedProcess process(arguments);

    const auto identity = system.resolve(process.pid()).app;
    EXPECT_EQ(identity, (AppIdentity{std::nullopt, std::nullopt, pythonProgram, false, true}));
    EXPECT_NE(identity.appKey(), "system:" + pythonPackage());
}

// The packaged file itself replaced, seen through a mount namespace in which a modified copy is
// bound over it: the real package database finds it invalid.
TEST(IdentityResolverOnThisSystem, APatchedPackagedFileIsInvalid) {
    if (geteuid() != 0) GTEST_SKIP() << "binding a file over a packaged program needs root";
    if (::system("command -v unshare >/dev/null 2>&1") != 0) GTEST_SKIP() << "unshare is not installed";
    TemporaryFolder folder;
    const auto copy = modifiedCopy(folder.path());
    const auto ready = folder / "ready";
    // The bind mount lives only in the new namespace, which ends with the process.
    SpawnedProcess process({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                            "mount --bind '" + copy.string() + "' '" + pythonProgram + "' && touch '" + ready.string() +
                                "' && exec '" + pythonProgram + "' -c 'import time; time.sleep(60)'"});
    for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the namespace was not set up";
    SystemResolver system;
    // Wait for the exec after the mark.
    for (int i = 0; i < 500; ++i) {
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(process.pid()) + "/exe", error) == pythonProgram)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(system.resolve(process.pid()).app, (AppIdentity{std::nullopt, std::nullopt, pythonProgram, false, true}));
}

// A shell that has connected and then executes a copied program: the flows of the copy are the
// copy's, not the shell's.
TEST(IdentityResolverOnThisSystem, AProgramExecutedByAResolvedProcessIsNotItsShell) {
    TemporaryFolder folder;
    const auto copy = modifiedCopy(folder.path());
    const auto go = folder / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    SystemResolver system;
    SpawnedProcess process(
        {"/usr/bin/bash", "-c",
         "read line < '" + go.string() + "'; exec '" + copy.string() + "' -c 'import time; time.sleep(60)'"});
    EXPECT_EQ(system.resolve(process.pid()).app.path, "/usr/bin/bash");

    { std::ofstream(go) << "go\n"; }
    const auto exe = "/proc/" + std::to_string(process.pid()) + "/exe";
    std::error_code unread;
    for (int i = 0; i < 500 && std::filesystem::read_symlink(exe, unread) != copy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(system.resolve(process.pid()).app,
              (AppIdentity{std::nullopt, std::nullopt, copy.string(), false, false}));
}

// What the kernel would record of the program process `pid` runs now, as the file system gives it.
RecordedProgram recordOf(pid_t pid) {
    const auto file = platform::FileIdentity::ofPath("/proc/" + std::to_string(pid) + "/exe");
    struct stat mounts {};
    EXPECT_TRUE(file && ::stat(("/proc/" + std::to_string(pid) + "/ns/mnt").c_str(), &mounts) == 0);
    if (!file) return {};
    return {.inode = file->inode,
            .size = file->size,
            .modifiedNanoseconds = file->modifiedNanoseconds,
            .changedNanoseconds = file->changedNanoseconds,
            .mountNamespace = static_cast<std::uint32_t>(mounts.st_ino)};
}

// A process that made a flow and then executed another program: the flow is the first program's
// when that is known for sure (this process read it, or another process that runs the same file
// in the same mount namespace), and an unidentified program's otherwise, never the later one's.
TEST(IdentityResolverOnThisSystem, AFlowIsJudgedByTheProgramRecordedAtItsStartNeverALaterOne) {
    TemporaryFolder folder;
    const auto go = folder / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    const std::vector<std::string> shellThenSleep = {"/usr/bin/bash", "-c",
                                                     "read line < '" + go.string() + "'; exec /usr/bin/sleep 60"};
    SystemResolver system;
    SpawnedProcess connected(shellThenSleep);
    const auto token = system.tokenOf(connected.pid());
    const auto bash = recordOf(connected.pid());
    { std::ofstream(go) << "go\n"; }
    const auto exe = "/proc/" + std::to_string(connected.pid()) + "/exe";
    std::error_code unread;
    for (int i = 0; i < 500 && std::filesystem::read_symlink(exe, unread) != "/usr/bin/sleep"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto resolveFlow = [&](const std::vector<std::uint8_t>& bytes, const RecordedProgram& program) {
        return system.resolver.resolve(std::span<const std::uint8_t>(bytes), program);
    };
    const auto unidentified = resolveFlow(token, bash);
    EXPECT_EQ(unidentified, (ResolvedIdentity{AppIdentity::unknown, connected.pid(), 0u, std::nullopt, true}));

    // Another shell, still running it, is that program; and so is, from then on, the first one's flow.
    SpawnedProcess waiting(shellThenSleep);
    const auto waitingToken = system.tokenOf(waiting.pid());
    const auto named = resolveFlow(waitingToken, bash);
    EXPECT_EQ(named.app.path, "/usr/bin/bash");
    EXPECT_FALSE(named.unidentified);
    EXPECT_EQ(resolveFlow(token, bash).app, named.app);
    EXPECT_EQ(system.resolver.known(std::span<const std::uint8_t>(token), bash)->app, named.app);
    // Not in another mount namespace, where the same file may be another program's.
    auto elsewhere = bash;
    elsewhere.mountNamespace += 1;
    EXPECT_TRUE(resolveFlow(token, elsewhere).unidentified);
    EXPECT_EQ(system.resolver.known(std::span<const std::uint8_t>(token), elsewhere), std::nullopt);
    // Nor once the file has changed.
    auto changed = bash;
    changed.changedNanoseconds += 1;
    EXPECT_TRUE(resolveFlow(waitingToken, changed).unidentified);
}

// A process that ran and exited before its exec was captured: another process's captured exec of
// the same file in the same mount namespace names its flow; nothing else does.
TEST(IdentityResolverOnThisSystem, AnExitedProcessIsNamedByAnotherCapturedExecOfItsFile) {
    SpawnedProcess uncaptured({"/usr/bin/sleep", "60"});
    // Asleep, it has gone through its whole exec: the kernel told of it before anyone listened.
    const auto stat = "/proc/" + std::to_string(uncaptured.pid()) + "/stat";
    const auto asleep = [&] {
        const auto line = platform::readKernelFile(stat);
        const auto fields = line ? platform::parseProcessStatLine(*line) : std::nullopt;
        return fields && fields->state == 'S';
    };
    for (int i = 0; i < 500 && !asleep(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto executed = platform::ExecutedPrograms::start();
    if (!executed) GTEST_SKIP() << "process events unavailable: " << executed.error();
    SystemResolver system(nullptr, *executed);
    const auto token = system.tokenOf(uncaptured.pid());
    const auto sleep = recordOf(uncaptured.pid());
    uncaptured.stop();
    SpawnedProcess other({"/usr/bin/sleep", "60"});
    (*executed)->capture(other.pid());
    other.stop();

    const auto resolveFlow = [&](const RecordedProgram& program) {
        return system.resolver.resolve(std::span<const std::uint8_t>(token), program);
    };
    auto elsewhere = sleep;
    elsewhere.mountNamespace += 1;
    EXPECT_TRUE(resolveFlow(elsewhere).unidentified) << "another mount namespace";
    auto changed = sleep;
    changed.changedNanoseconds += 1;
    EXPECT_TRUE(resolveFlow(changed).unidentified) << "another state of the file";
    const auto named = resolveFlow(sleep);
    EXPECT_EQ(named.app.path, "/usr/bin/sleep");
    EXPECT_FALSE(named.unidentified);
}

TEST(IdentityResolverOnThisSystem, AProcessThatExitedBeforeResolutionIsAnUnidentifiedProgram) {
    SystemResolver system;
    SpawnedProcess process({"/usr/bin/sleep", "60"});
    const pid_t pid = process.pid();
    const auto token = system.tokenOf(pid);
    process.stop();

    const auto resolved = system.resolver.resolve(std::span<const std::uint8_t>(token));
    EXPECT_EQ(resolved.app, AppIdentity::unknown);
    EXPECT_TRUE(resolved.unidentified);
    EXPECT_EQ(resolved.pid, pid);
}

TEST(IdentityResolverOnThisSystem, AnotherIncarnationsTokenNeverGetsThisProcesssIdentity) {
    SystemResolver system;
    SpawnedProcess process({"/usr/bin/sleep", "60"});
    auto token = system.tokenOf(process.pid());
    auto stale = AuditToken::read(token).value();
    stale.pidVersion -= 1;
    const auto staleBytes = stale.bytes();
    EXPECT_TRUE(system.resolver.resolve(std::span<const std::uint8_t>(staleBytes)).unidentified);
    EXPECT_EQ(system.resolver.resolve(std::span<const std::uint8_t>(token)).app.path, "/usr/bin/sleep");
}

// Many flows of one new process at once: every thread gets the same identity, and the program is
// read and hashed once.
TEST(IdentityResolverOnThisSystem, ThreadsResolvingOneNewProcessAgree) {
    SystemResolver system;
    std::vector<std::string> arguments = {python};
    arguments.insert(arguments.end(), waitForever.begin(), waitForever.end());
    SpawnedProcess process(arguments);
    const auto token = system.tokenOf(process.pid());

    constexpr int threadCount = 8;
    std::barrier start(threadCount);
    std::vector<ResolvedIdentity> results(threadCount);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            result = system.resolver.resolve(std::span<const std::uint8_t>(token));
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, results.front());
    EXPECT_TRUE(results.front().app.isPlatformBinary);
    EXPECT_EQ(system.digests->filesHashed(), 1u);
}

}  // namespace
}  // namespace tolva
