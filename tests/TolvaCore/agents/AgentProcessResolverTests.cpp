/*
 * Checks how AgentProcessResolver names the agent behind a process: by the process's own
 * signature, else by walking up its parents and looking at their paths, runtime arguments and
 * script files. Most tests fill a FakeTree, hand its lookups() to a resolver and compare the
 * Resolution, whose second member is true when the agent was found through the chain. Call
 * counters and the size of the cache show which work was done and which was saved. Time is passed
 * in as start plus an offset, so no test has to wait for an entry to expire.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "agents/AgentProcessResolver.h"
#include "identity/AppIdentity.h"
#include "support/TemporaryFolder.h"

namespace tolva {

// Declared in tolva itself, not in the unnamed namespace below, so that code outside this file,
// such as the resolver's header, can name it.
class AgentProcessResolverTestPeer {
public:
    // Counts stored entries, including expired ones that no purge has removed yet.
    static std::size_t cachedCount(const AgentProcessResolver& resolver) { return resolver.cache_.size(); }
};

namespace {

using Resolution = AgentProcessResolver::Resolution;

const KnownAgent claudeCode{"claude-code", "Claude Code"};
const KnownAgent cursor{"cursor", "Cursor"};
// Has neither signing id nor team, and bash is no agent's path, so an answer has to come from the
// process tree.
const AppIdentity unsignedShell{std::nullopt, std::nullopt, "/usr/bin/bash", true, false};
constexpr Date start{1'800'000'000};

// A process tree the test writes, counting what the resolver asks of it.
struct FakeTree {
    // The trees below are written as positional lists, so the order of these members matters. The
    // default parent is 1, where a walk ends.
    struct Process {
        std::string path;
        std::int32_t ppid = 1;
        std::vector<std::string> arguments;
        // Tells apart processes that hold the same pid one after the other; a test changes it to
        // play a reused id.
        std::int32_t version = 1;
        std::optional<AgentProcessResolver::ProcessPlaces> places;
    };
    std::map<std::int32_t, Process> processes;
    int parentCalls = 0;
    int argumentCalls = 0;

    // The functions are listed as parent, arguments, version and places, the order Lookups takes
    // them in. Each captures this, so the tree must stay in place for as long as the resolver uses
    // it; in return, a change to processes shows at the next look-up. A pid missing from the map
    // reads as a process that has exited.
    AgentProcessResolver::Lookups lookups() {
        return {
            [this](std::int32_t pid) -> std::optional<AgentProcessResolver::ProcessLink> {
                // Counted before the search, so asking for a missing pid counts too.
                ++parentCalls;
                const auto found = processes.find(pid);
                if (found == processes.end()) return std::nullopt;
                return AgentProcessResolver::ProcessLink{found->second.path, found->second.ppid};
            },
            [this](std::int32_t pid) -> std::optional<std::vector<std::string>> {
                ++argumentCalls;
                const auto found = processes.find(pid);
                if (found == processes.end()) return std::nullopt;
                return found->second.arguments;
            },
            [this](std::int32_t pid) -> std::optional<std::int32_t> {
                const auto found = processes.find(pid);
                if (found == processes.end()) return std::nullopt;
                return found->second.version;
            },
            [this](std::int32_t pid) -> std::optional<AgentProcessResolver::ProcessPlaces> {
                const auto found = processes.find(pid);
                if (found == processes.end()) return std::nullopt;
                return found->second.places;
            },
        };
    }
    // Version and places look-ups are not counted, so a 0 here says nothing about them.
    int calls() const { return parentCalls + argumentCalls; }
};

TEST(AgentProcessResolver, OwnSignatureAnswersWithoutTheTree) {
    FakeTree tree;
    AgentProcessResolver resolver(tree.lookups());
    const AppIdentity signedAgent{"com.anthropic.claude-code", "Q6L2SF6YDW", "/opt/claude", false, false};
    EXPECT_EQ(resolver.resolve(signedAgent, 500, start), (Resolution{claudeCode, false}));
    EXPECT_EQ(tree.calls(), 0);
    // An answer from the signature is not stored; it needs no walk that a cache could save.
    EXPECT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 0u);
}

TEST(AgentProcessResolver, WalksParentsAndRuntimeArguments) {
    FakeTree tree;
    tree.processes = {
        {100, {"/Applications/Cursor.app/Contents/MacOS/Cursor", 1, {}}},
        {101, {"/bin/zsh", 100, {"zsh"}}},  // a shell the agent app started
        {200, {"/usr/bin/node", 1, {"node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}}},
        {201, {"/usr/bin/git", 200, {"git", "fetch"}}},
        {300, {"/usr/bin/python3.11", 1, {"python3", "-m", "http.server"}}},
    };
    AgentProcessResolver resolver(tree.lookups());
    // zsh matches nothing itself; its parent, 100, matches by the Cursor bundle in its path.
    EXPECT_EQ(resolver.resolve(unsignedShell, 101, start), (Resolution{cursor, true}));
    // Found at the starting process itself, by its arguments: still through the chain.
    EXPECT_EQ(resolver.resolve(unsignedShell, 200, start), (Resolution{claudeCode, true}));
    tree.argumentCalls = 0;
    EXPECT_EQ(resolver.resolve(unsignedShell, 201, start.addingSeconds(1)), (Resolution{claudeCode, true}));
    EXPECT_EQ(tree.argumentCalls, 0);  // git is no runtime; node's answer was cached
    // Python is a runtime, so its arguments are read, but http.server is no agent's module and the
    // parent is 1.
    EXPECT_EQ(resolver.resolve(unsignedShell, 300, start), std::nullopt);
    EXPECT_EQ(resolver.resolve(unsignedShell, 999, start), std::nullopt);  // gone: no path
}

// Writes `script` and the link to it that a package manager puts on the search path.
void install(const std::filesystem::path& root, const std::string& script, const std::string& link) {
    std::filesystem::create_directories((root / script).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the script is written
    // in full before the next steps use it.
    std::ofstream(root / script) << "#!/usr/bin/env node\n";
    std::filesystem::permissions(root / script, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    std::filesystem::create_directories((root / link).parent_path());
    // A relative link target would be read from the link's own folder, so the target is built from
    // root, which has to be absolute.
    std::filesystem::create_symlink(root / script, root / link);
}

TEST(AgentProcessResolver, FindsTheScriptsOfTheUsualNodeInstallsThroughTheirFiles) {
    testing::TemporaryFolder folder;
    const std::string root = folder.path().string();
    install(folder.path(), "usr/local/lib/node_modules/@anthropic-ai/claude-code/cli.js", "usr/local/bin/claude");
    const std::string nvm = "home/ana/.nvm/versions/node/v22.11.0";
    install(folder.path(), nvm + "/lib/node_modules/@openai/codex/bin/codex.js", nvm + "/bin/codex");
    install(folder.path(), "home/ana/.npm-global/lib/node_modules/@anthropic-ai/claude-code/cli.js",
            "home/ana/.npm-global/bin/claude");
    install(folder.path(), "home/ana/.bun/install/global/node_modules/@anthropic-ai/claude-code/cli.js",
            "home/ana/.bun/bin/claude");
    // The counterexample: linked in the same way, but its script lies in no agent's package.
    install(folder.path(), "home/ana/project/server.js", "home/ana/project/bin/serve");
    const KnownAgent codex{"codex", "Codex"};

    struct Case {
        const char* install;
        std::string runtime;
        std::vector<std::string> arguments;
        // The working folder first, then the search path with its folders separated by colons.
        AgentProcessResolver::ProcessPlaces places;
        std::optional<KnownAgent> agent;
    };
    const std::string project = root + "/home/ana/project";
    // A link such as bin/claude does not name the agent; the package folder its target lies in
    // does. "./claude" is read from the working folder, and a bare "claude" is looked up along the
    // search path, past a folder that does not exist. The relative search folder would lead to a
    // real link from root, yet it is not used.
    const Case cases[] = {
        {"npm -g with the system's node",
         "/usr/bin/node",
         {"node", root + "/usr/local/bin/claude", "--resume"},
         {project, root + "/usr/local/bin:/usr/bin"},
         claudeCode},
        {"nvm",
         root + "/" + nvm + "/bin/node",
         {"node", root + "/" + nvm + "/bin/codex"},
         {project, "/usr/bin"},
         codex},
        {"a prefix in the home folder, run from its folder",
         "/usr/bin/node",
         {"node", "./claude"},
         {root + "/home/ana/.npm-global/bin", "/usr/bin"},
         claudeCode},
        {"bun",
         root + "/home/ana/.bun/bin/bun",
         {"bun", root + "/home/ana/.bun/bin/claude"},
         {project, "/usr/bin"},
         claudeCode},
        {"a process title",
         "/usr/bin/node",
         {"claude", "", "", ""},
         {project, "/nonexistent:" + root + "/home/ana/.npm-global/bin:/usr/bin"},
         claudeCode},
        {"a title found nowhere", "/usr/bin/node", {"claude"}, {project, "/nonexistent"}, std::nullopt},
        {"a relative search folder", "/usr/bin/node", {"claude"}, {root, "home/ana/.npm-global/bin"}, std::nullopt},
        {"a script of no agent",
         "/usr/bin/node",
         {"node", root + "/home/ana/project/bin/serve"},
         {project, ""},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.install);
        // A new tree and resolver for each case, since the pids repeat and a cached answer would
        // carry over.
        FakeTree tree;
        // The walk starts at git (12), comes to the runtime (11) and goes on to bash (10) if the
        // runtime's script names no agent.
        tree.processes = {
            {10, {"/usr/bin/bash", 1, {"bash"}}},
            {11, {c.runtime, 10, c.arguments, 1, c.places}},
            {12, {"/usr/bin/git", 11, {"git", "push"}}},
        };
        AgentProcessResolver resolver(tree.lookups());
        const auto expected = c.agent ? std::optional(Resolution{*c.agent, true}) : std::nullopt;
        EXPECT_EQ(resolver.resolve(unsignedShell, 12, start), expected);
    }
}

TEST(AgentProcessResolver, ChainIsEightProcessesLongAndStopsAtTheFirstProcess) {
    // With length 8 the walk starts at 1007 and reaches the agent, 1000, as its eighth process.
    // With length 9 it starts at 1008, and its eighth look-up is 1001, one short of the agent.
    for (const auto& [length, expected] : {std::pair{8, true}, std::pair{9, false}}) {
        FakeTree tree;
        // 1000 is the agent; 1000 + length - 1 is where the walk starts.
        tree.processes[1000] = {"/usr/local/bin/crush", 1, {}};
        for (int i = 1; i < length; ++i) tree.processes[1000 + i] = {"/usr/bin/sh", 1000 + i - 1, {}};
        AgentProcessResolver resolver(tree.lookups());
        EXPECT_EQ(resolver.resolve(unsignedShell, 1000 + length - 1, start).has_value(), expected) << length;
        EXPECT_EQ(tree.parentCalls, 8) << length;
    }

    FakeTree tree;
    // Process 1 has an agent's path, so an answer here would mean that the walk had looked at it.
    tree.processes = {{1, {"/usr/local/bin/crush", 0, {}}}, {50, {"/usr/bin/sh", 1, {}}}};
    AgentProcessResolver resolver(tree.lookups());
    EXPECT_EQ(resolver.resolve(unsignedShell, 50, start), std::nullopt);
    EXPECT_EQ(tree.parentCalls, 1);
    // Ids of 1 and below are answered before any look-up and leave nothing in the cache; the one
    // entry counted below is that of 50.
    for (const std::int32_t pid : {1, 0, -7}) EXPECT_EQ(resolver.resolve(unsignedShell, pid, start), std::nullopt);
    EXPECT_EQ(tree.parentCalls, 1);
    EXPECT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 1u);
}

TEST(AgentProcessResolver, AnswersLastSixtySecondsAbsenceIncluded) {
    FakeTree tree;
    tree.processes = {{10, {"/usr/bin/goose", 1, {}}}, {20, {"/usr/bin/curl", 1, {}}}};
    AgentProcessResolver resolver(tree.lookups());
    const KnownAgent goose{"goose", "Goose"};
    EXPECT_EQ(resolver.resolve(unsignedShell, 10, start), (Resolution{goose, true}));
    // Absence is stored like a found agent; otherwise a busy process of no agent would cause a
    // walk on every call.
    EXPECT_EQ(resolver.resolve(unsignedShell, 20, start), std::nullopt);

    // Within the minute the tree is not asked again, even when it changed meanwhile.
    tree.processes[20].path = "/usr/bin/goose";
    tree.parentCalls = 0;
    EXPECT_EQ(resolver.resolve(unsignedShell, 10, start.addingSeconds(59.999)), (Resolution{goose, true}));
    EXPECT_EQ(resolver.resolve(unsignedShell, 20, start.addingSeconds(59.999)), std::nullopt);
    EXPECT_EQ(tree.parentCalls, 0);
    // At exactly 60 s the entry is no longer valid.
    EXPECT_EQ(resolver.resolve(unsignedShell, 20, start.addingSeconds(60)), (Resolution{goose, true}));
    EXPECT_EQ(tree.parentCalls, 1);
}

TEST(AgentProcessResolver, WalkStopsAtAnAncestorsCachedAnswer) {
    FakeTree tree;
    tree.processes = {
        {10, {"/usr/bin/bash", 1, {}}},
        {11, {"/usr/bin/curl", 10, {}}},
    };
    AgentProcessResolver resolver(tree.lookups());
    EXPECT_EQ(resolver.resolve(unsignedShell, 10, start), std::nullopt);
    tree.processes[10].path = "/usr/bin/goose";  // the cached absence still holds for 10
    tree.parentCalls = 0;
    // A walk that went on to 10 would now find goose there. The stored absence ends it first, so
    // 11 is the only process looked up.
    EXPECT_EQ(resolver.resolve(unsignedShell, 11, start.addingSeconds(1)), std::nullopt);
    EXPECT_EQ(tree.parentCalls, 1);
}

TEST(AgentProcessResolver, AReusedProcessIDGetsAFreshWalk) {
    FakeTree tree;
    // The last number in each row is the version.
    tree.processes = {{10, {"/usr/bin/goose", 1, {}, 7}}, {11, {"/usr/bin/bash", 10, {}, 7}}};
    AgentProcessResolver resolver(tree.lookups());
    ASSERT_TRUE(resolver.resolve(unsignedShell, 10, start));
    ASSERT_TRUE(resolver.resolve(unsignedShell, 11, start));

    // Both ids now belong to newer processes with nothing to do with the agent.
    tree.processes[10] = {"/usr/bin/bash", 1, {}, 8};
    tree.processes[11] = {"/usr/bin/curl", 1, {}, 9};
    // Five seconds is well within the minute, so only the changed versions, 7 to 8 and 7 to 9, can
    // set the stored answers aside.
    EXPECT_EQ(resolver.resolve(unsignedShell, 10, start.addingSeconds(5)), std::nullopt);
    EXPECT_EQ(resolver.resolve(unsignedShell, 11, start.addingSeconds(5)), std::nullopt);

    // An ancestor's cached answer counts only for the process that still holds its id.
    tree.processes[10] = {"/usr/bin/bash", 1, {}, 8};
    tree.processes[12] = {"/usr/bin/wget", 10, {}, 1};
    // The new resolver starts with an empty cache and reads the tree only when asked, so 10 can
    // still become goose after this line.
    AgentProcessResolver fresh(tree.lookups());
    tree.processes[10] = {"/usr/bin/goose", 1, {}, 8};
    ASSERT_TRUE(fresh.resolve(unsignedShell, 10, start));
    tree.processes[10] = {"/usr/bin/bash", 1, {}, 9};
    // The entry for 10 names Goose at version 8. At version 9 it no longer counts, so the walk
    // looks at 10 again and finds bash.
    EXPECT_EQ(fresh.resolve(unsignedShell, 12, start), std::nullopt);
}

TEST(AgentProcessResolver, PurgesExpiredEntriesOnlyPastTheLimit) {
    FakeTree tree;  // every pid is gone: each walk caches one absence
    AgentProcessResolver resolver(tree.lookups());
    // Starts at 2 because lower ids are not cached. The answers are ignored; what counts is the
    // entry each call leaves.
    for (std::int32_t pid = 2; pid < 2 + 4097; ++pid) resolver.resolve(unsignedShell, pid, start);
    ASSERT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 4097u);
    // The first 4097 entries are 59 s old and still valid, so this one only adds to them.
    resolver.resolve(unsignedShell, 5000, start.addingSeconds(59));
    EXPECT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 4098u);  // all still valid

    // The entries from start are now exactly 60 s old and all go, while 5000 is one second old.
    resolver.resolve(unsignedShell, 5001, start.addingSeconds(60));
    EXPECT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 2u);  // 5000 and 5001

    // 4095 new entries and the two that were kept make 4097.
    for (std::int32_t pid = 2; pid < 2 + 4095; ++pid) resolver.resolve(unsignedShell, pid, start.addingSeconds(61));
    ASSERT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 4097u);
    // Stored at 59 s, 5000 is 60 s old at 119 s; 5001, stored at 60 s, is 59 s old. One entry
    // comes in and one goes, which leaves 4097.
    resolver.resolve(unsignedShell, 9000, start.addingSeconds(119));  // 5000 expired; 5001 not
    EXPECT_EQ(AgentProcessResolverTestPeer::cachedCount(resolver), 4097u);
}

}  // namespace
}  // namespace tolva
