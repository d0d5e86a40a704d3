#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include "KernelFiles.h"
#include "ProcessCode.h"
#include "platform/IdentityTestSupport.h"
#include "support/SpawnedProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace tolva::platform {
namespace {

using testing::SpawnedProcess;
using testing::TemporaryFolder;
using testing::writeFile;

const std::string sleepProgram = "/usr/bin/sleep";

TEST(LinuxProcessCode, ReadsTheProgramOfOneProcessIncarnation) {
    SpawnedProcess process({sleepProgram, "30"});
    const LinuxProcessCode processes;
    const auto version = processes.version(process.pid());
    ASSERT_TRUE(version);

    const auto code = processes.guestCode(process.pid(), *version);
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(code->path, sleepProgram);
    ASSERT_TRUE(code->image);
    EXPECT_EQ(code->image->identity(), FileIdentity::ofPath(sleepProgram));
    EXPECT_FALSE(code->sandbox);
    EXPECT_EQ(code->ownerUID, getuid());
    EXPECT_EQ(processes.executablePath(process.pid(), *version), sleepProgram);

    // Another version of the id is another process: never answered with this one's program.
    EXPECT_EQ(processes.guestCode(process.pid(), *version + 1).error(), ESRCH);
    EXPECT_FALSE(processes.executablePath(process.pid(), *version + 1));
}

TEST(LinuxProcessCode, AProcessThatHasExitedHasNoCode) {
    const LinuxProcessCode processes;
    SpawnedProcess process({sleepProgram, "30"});
    const pid_t pid = process.pid();
    const auto version = processes.version(pid);
    ASSERT_TRUE(version);
    // Its folder is kept from here on: what it reaches must end with the process.
    ASSERT_EQ(processes.executableIdentity(pid, *version), FileIdentity::ofPath(sleepProgram));

    // Killed but not yet collected: a zombie.
    ::kill(pid, SIGKILL);
    siginfo_t exited{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(processes.guestCode(pid, *version).error(), ESRCH);
    EXPECT_FALSE(processes.executableIdentity(pid, *version));
    process.stop();
    EXPECT_EQ(processes.guestCode(pid, *version).error(), ESRCH);
    EXPECT_FALSE(processes.executablePath(pid, *version));
    EXPECT_FALSE(processes.executableIdentity(pid, *version));
    EXPECT_FALSE(processes.version(pid));
}

// With every descriptor taken, a process's code cannot be read, but its program's path still can:
// its flows are never charged to a bare process id. (In a child process of the test, whose limit
// it lowers to the descriptors it holds.)
TEST(LinuxProcessCode, OutOfDescriptorsThePathIsStillRead) {
    SpawnedProcess process({sleepProgram, "30"});
    const LinuxProcessCode processes;
    const auto version = processes.version(process.pid());
    ASSERT_TRUE(version);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int probe = ::dup(0);
        ::close(probe);
        const rlimit none{static_cast<rlim_t>(probe), static_cast<rlim_t>(probe)};
        ::setrlimit(RLIMIT_NOFILE, &none);
        const bool refused = processes.guestCode(process.pid(), *version).error() == EMFILE;
        const bool named = processes.executablePath(process.pid(), *version) == sleepProgram;
        ::_exit((refused ? 0 : 1) | (named ? 0 : 2));
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the code was read with no descriptor free";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the path was not read";
}

// The program is read again on every question, also through the folder kept since the first.
TEST(LinuxProcessCode, TellsTheProgramAProcessExecutedAfterTheFirstQuestion) {
    TemporaryFolder folder;
    const auto go = folder / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    SpawnedProcess process({"/bin/sh", "-c", "read line < " + go.string() + "; exec " + sleepProgram + " 30"});
    const LinuxProcessCode processes;
    const auto version = processes.version(process.pid());
    ASSERT_TRUE(version);
    const auto shell = processes.executableIdentity(process.pid(), *version);
    ASSERT_TRUE(shell);
    EXPECT_NE(shell, FileIdentity::ofPath(sleepProgram));

    writeFile(go, "\n");
    const auto slept = FileIdentity::ofPath(sleepProgram);
    std::optional<FileIdentity> now;
    for (int tries = 0; tries < 10'000 && (now = processes.executableIdentity(process.pid(), *version)) != slept;
         ++tries) {
        ::usleep(1000);
    }
    EXPECT_EQ(now, slept);
    // Another version of the id is another process, whatever folder is kept.
    EXPECT_FALSE(processes.executableIdentity(process.pid(), *version + 1));
}

TEST(LinuxProcessCode, ReadsParentageAndArgumentsFromAPreparedTree) {
    // 4242: a command name holding ") (", a program path with spaces, a command line with an empty
    // argument and no NUL after its last one; 4243 is a zombie; 4299 does not exist.
    const LinuxProcessCode processes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "proc");
    const auto parentage = processes.parentage(4242);
    ASSERT_TRUE(parentage);
    EXPECT_EQ(parentage->path, "/opt/tool (x)/bin/agent");
    EXPECT_EQ(parentage->ppid, 1);
    EXPECT_EQ(parentage->version, 12345);
    EXPECT_EQ(processes.arguments(4242), (std::vector<std::string>{"node", "/a b/cli.js", "", "last"}));
    for (const std::int32_t pid : {4243, 4299, 0}) {
        EXPECT_FALSE(processes.parentage(pid)) << pid;
        EXPECT_FALSE(processes.arguments(pid)) << pid;
    }
    EXPECT_EQ(splitCommandLine(std::string_view("a\0b\0", 4)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitCommandLine("").empty());
}

// A program replaced on disk while it runs is judged by the bytes that run, under the path it
// was started from.
TEST(LinuxProcessCode, JudgesAReplacedProgramByWhatRuns) {
    TemporaryFolder folder;
    const auto program = folder / "program";
    std::filesystem::copy_file(sleepProgram, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const auto started = FileIdentity::ofPath(program);
    SpawnedProcess process({program.string(), "30"});
    std::filesystem::remove(program);
    writeFile(program, "a new program");

    const LinuxProcessCode processes;
    const auto version = processes.version(process.pid());
    ASSERT_TRUE(version);
    const auto code = processes.guestCode(process.pid(), *version);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->path, program.string());
    ASSERT_TRUE(code->image);
    EXPECT_TRUE(code->image->isUnlinked());
    // The same file (its change time moved when it lost its name).
    EXPECT_EQ(code->image->identity().inode, started->inode);
    EXPECT_EQ(code->image->identity().modifiedNanoseconds, started->modifiedNanoseconds);
    EXPECT_NE(code->image->identity(), FileIdentity::ofPath(program));
    EXPECT_EQ(processes.executablePath(process.pid(), *version), program.string());
}

// A prepared /proc tree: "<pid>/stat", "exe", "root/" and the AppArmor and control-group files.
struct FakeProcessFolder {
    TemporaryFolder folder;
    std::filesystem::path process = folder / "proc/4242";

    FakeProcessFolder() {
        // Start tick 123456 is the version.
        writeFile(process / "stat", "4242 (app) S 1 4242 4242 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 123456 0 0\n");
        writeFile(folder / "app", "app");
        std::filesystem::create_symlink(folder / "app", process / "exe");
        std::filesystem::create_directories(folder / "sandbox");
        std::filesystem::create_directory_symlink(folder / "sandbox", process / "root");
    }
    std::expected<Code, int> guestCode() const { return LinuxProcessCode(folder / "proc").guestCode(4242, 123456); }
};

TEST(LinuxProcessCode, ReadsWhatTheSandboxSays) {
    FakeProcessFolder tree;
    EXPECT_EQ(LinuxProcessCode(tree.folder / "proc").version(4242), 123456);
    EXPECT_FALSE(tree.guestCode()->sandbox);

    // A control group named after a snap claims nothing: any user can name one so.
    writeFile(tree.process / "cgroup",
              "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
              "snap.firefox.firefox-1b2c.scope\n");
    EXPECT_FALSE(tree.guestCode()->sandbox);
    writeFile(tree.process / "attr/current", "snap.chromium.chromium (enforce)\n");
    EXPECT_EQ(tree.guestCode()->sandbox, (SandboxClaim{SandboxClaim::Kind::snap, "chromium", "", ""}));

    writeFile(tree.folder / "sandbox/.flatpak-info",
              "[Application]\nname=org.example.App\nruntime=runtime/org.example.Platform/x86_64/1\n\n"
              "[Instance]\napp-path=/var/lib/flatpak/app/org.example.App/x86_64/stable/abc/files\n"
              "runtime-path=/var/lib/flatpak/runtime/org.example.Platform/x86_64/1/def/files\n");
    EXPECT_EQ(tree.guestCode()->sandbox,
              (SandboxClaim{SandboxClaim::Kind::flatpak, "org.example.App",
                            "/var/lib/flatpak/app/org.example.App/x86_64/stable/abc/files",
                            "/var/lib/flatpak/runtime/org.example.Platform/x86_64/1/def/files"}));
}

// The sandbox's description lies in a folder its process controls: a FIFO, a link or a huge
// file there is not read (and does not block the reader).
TEST(LinuxProcessCode, ReadsNoSandboxDescriptionThatIsNotAPlainSmallFile) {
    FakeProcessFolder tree;
    const auto info = tree.folder / "sandbox/.flatpak-info";
    writeFile(tree.folder / "elsewhere", "[Application]\nname=org.example.App\n");

    ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0);
    EXPECT_FALSE(tree.guestCode()->sandbox);
    std::filesystem::remove(info);
    std::filesystem::create_symlink(tree.folder / "elsewhere", info);
    EXPECT_FALSE(tree.guestCode()->sandbox);
    std::filesystem::remove(info);
    writeFile(info, "[Application]\nname=org.example.App\n" + std::string(128 * 1024, '#'));
    EXPECT_FALSE(tree.guestCode()->sandbox);
}

}  // namespace
}  // namespace tolva::platform
