#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agents/AgentProcessResolver.h"
#include "identity/AppIdentity.h"
#include "support/SpawnedProcess.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

namespace fs = std::filesystem;

// The program's file: the distribution's copy first, else the first on the PATH.
std::optional<std::string> findProgram(const std::string& name) {
    if (fs::exists("/usr/bin/" + name)) return "/usr/bin/" + name;
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return folder + "/" + name;
    }
    return std::nullopt;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct PsRow {
    std::int32_t ppid = 0;
    std::string args;
};

// What `ps` says about the processes of one process group, by pid.
std::map<std::int32_t, PsRow> psRowsOfGroup(pid_t group) {
    std::map<std::int32_t, PsRow> rows;
    FILE* output = popen("ps -ww -e -o pid=,ppid=,pgid=,args=", "r");
    if (!output) return rows;
    char line[4096];
    while (fgets(line, sizeof line, output)) {
        std::istringstream fields(line);
        std::int32_t pid = 0, ppid = 0, pgid = 0;
        std::string args;
        fields >> pid >> ppid >> pgid >> std::ws;
        std::getline(fields, args);
        if (pgid == group) rows[pid] = {ppid, args};
    }
    pclose(output);
    return rows;
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    return text;
}

// A shell that starts node running a Gemini-CLI-like script (which starts a `sleep` of its own)
// and python3 running a script named like Aider's launcher; the resolver reads the real /proc.
TEST(AgentProcessResolver, AttributesARealProcessTreeAsPsShowsIt) {
    const auto node = findProgram("node");
    const auto python = findProgram("python3");
    if (!node || !python || !findProgram("ps")) GTEST_SKIP() << "needs node, python3 and ps";

    testing::TemporaryFolder folder;
    const fs::path geminiScript = folder / "lib/node_modules/@google/gemini-cli/index.js";
    write(geminiScript,
          "require('child_process').spawn('sleep', ['300'], {stdio: 'ignore'});\n"
          "setInterval(() => {}, 100000);\n");
    const fs::path aiderScript = folder / "bin/aider";
    write(aiderScript, "import time\ntime.sleep(300)\n");
    const std::string script =
        *node + " " + geminiScript.string() + " & " + *python + " " + aiderScript.string() + " & wait";
    testing::SpawnedProcess shell({"/bin/sh", "-c", script}, testing::SpawnedProcess::Group::own);

    // Wait (briefly) until both runtimes have started and node has started its sleep.
    std::map<std::int32_t, PsRow> rows;
    std::int32_t nodePid = 0, pythonPid = 0, sleepPid = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < deadline && !(nodePid && pythonPid && sleepPid);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rows = psRowsOfGroup(shell.pid());
        nodePid = pythonPid = sleepPid = 0;
        for (const auto& [pid, row] : rows) {
            if (row.ppid == shell.pid() && row.args == *node + " " + geminiScript.string()) nodePid = pid;
            if (row.ppid == shell.pid() && row.args == *python + " " + aiderScript.string()) pythonPid = pid;
        }
        for (const auto& [pid, row] : rows) {
            if (nodePid && row.ppid == nodePid && row.args == "sleep 300") sleepPid = pid;
        }
    }
    ASSERT_TRUE(nodePid && pythonPid && sleepPid) << "the process tree did not start";

    // The system look-ups read what ps reads.
    for (const auto& [pid, row] : rows) {
        const auto link = AgentProcessResolver::defaultParent(pid);
        const auto arguments = AgentProcessResolver::defaultArguments(pid);
        ASSERT_TRUE(link && arguments) << pid;
        EXPECT_EQ(link->ppid, row.ppid) << pid;
        EXPECT_EQ(joined(*arguments), row.args) << pid;
        EXPECT_EQ(AgentProcessResolver::defaultVersion(pid).has_value(), true) << pid;
    }
    EXPECT_EQ(AgentProcessResolver::defaultParent(shell.pid())->path, fs::canonical("/bin/sh").string());

    AgentProcessResolver resolver;
    const AppIdentity unsignedProgram{std::nullopt, std::nullopt, "/usr/bin/sleep", true, false};
    const Date now = Date::now();
    const KnownAgent gemini{"gemini-cli", "Gemini CLI"};
    using Resolution = AgentProcessResolver::Resolution;
    EXPECT_EQ(resolver.resolve(unsignedProgram, nodePid, now), (Resolution{gemini, true}));
    EXPECT_EQ(resolver.resolve(unsignedProgram, sleepPid, now), (Resolution{gemini, true}));
    EXPECT_EQ(resolver.resolve(unsignedProgram, pythonPid, now), (Resolution{KnownAgent{"aider", "Aider"}, true}));
    // The shell is no agent: it answers what whoever runs this test answers.
    AgentProcessResolver unrelated;
    EXPECT_EQ(resolver.resolve(unsignedProgram, shell.pid(), now), unrelated.resolve(unsignedProgram, getpid(), now));

    // A process that has exited is no agent: its answer is absent.
    const std::int32_t gone = sleepPid;
    shell.stop();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline && AgentProcessResolver::defaultParent(gone);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(resolver.resolve(unsignedProgram, gone, now.addingSeconds(61)), std::nullopt);
}

// `npm install -g` with a prefix of the test's own: the command on the search path is a link to
// the package's script, which the kernel runs through its "#!/usr/bin/env node" line; the script
// then sets its process title, which leaves only that title in the process's arguments.
TEST(AgentProcessResolver, AttributesANodeAgentInstalledByNpmUnderItsProcessTitle) {
    const auto node = findProgram("node");
    if (!node || *node != "/usr/bin/node") GTEST_SKIP() << "needs the system's node in /usr/bin";

    testing::TemporaryFolder folder;
    const fs::path script = folder / "lib/node_modules/@anthropic-ai/claude-code/cli.js";
    write(script, "#!/usr/bin/env node\nprocess.title = 'claude';\nsetInterval(() => {}, 100000);\n");
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directories(folder / "bin");
    fs::create_symlink("../lib/node_modules/@anthropic-ai/claude-code/cli.js", folder / "bin/claude");
    testing::SpawnedProcess agent({"/usr/bin/env", "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin", "claude"},
                                  testing::SpawnedProcess::Group::own);

    // env, the script's interpreter line and env again each run in the same process, which ends
    // as node under its title.
    std::optional<std::vector<std::string>> arguments;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < deadline && !(arguments && arguments->front() == "claude");) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        arguments = AgentProcessResolver::defaultArguments(agent.pid());
    }
    ASSERT_TRUE(arguments && arguments->front() == "claude") << "node did not take its title";
    ASSERT_EQ(AgentProcessResolver::defaultParent(agent.pid())->path, "/usr/bin/node");

    AgentProcessResolver resolver;
    const AppIdentity node_{std::nullopt, std::nullopt, "/usr/bin/node", true, false};
    EXPECT_EQ(resolver.resolve(node_, agent.pid(), Date::now()),
              (AgentProcessResolver::Resolution{KnownAgent{"claude-code", "Claude Code"}, true}));
}

}  // namespace
}  // namespace tolva
