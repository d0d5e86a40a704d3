/*
 * Checks how AgentCatalog turns signed identities, program paths and script arguments into a
 * KnownAgent, and how a KnownAgent is written as JSON and hashed. Most tests are tables whose rows
 * pair an input with the expected answer, and idOf reduces an agent to its id so that "no agent"
 * compares as nullopt. The signature table goes through matchSigned alone, while the two
 * identities after it go through matchProcess, which also looks at the path. Paths and arguments
 * have tables of their own because the same program can match in one and not in the other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agents/AgentCatalog.h"
#include "identity/AppIdentity.h"

namespace tolva {
namespace {

// Wrapping the id in std::optional gives the conditional a type that nullopt can convert to; a
// plain string and nullopt have no common type.
std::optional<std::string> idOf(const std::optional<KnownAgent>& agent) {
    return agent ? std::optional(agent->id) : std::nullopt;
}

TEST(AgentCatalog, TableListsNineteenAgentsInOrder) {
    const auto& known = AgentCatalog::known();
    // Fatal on a mismatch, because the element checks below need a filled table.
    ASSERT_EQ(known.size(), 19u);
    EXPECT_EQ(known.front(), (KnownAgent{"claude-code", "Claude Code"}));
    EXPECT_EQ(known[4], (KnownAgent{"codex", "Codex"}));
    EXPECT_EQ(known.back(), (KnownAgent{"muse", "Muse"}));
    // The two tables run parallel, pattern i describing agent i. The sizes are asserted first so
    // that the loop cannot index past the end of patterns().
    ASSERT_EQ(AgentCatalog::patterns().size(), known.size());
    for (std::size_t i = 0; i < known.size(); ++i) EXPECT_EQ(AgentCatalog::patterns()[i].agent, known[i]);
}

TEST(AgentCatalog, SignedIdentitiesNeedTheirTeamAndAValidSignature) {
    struct Case {
        std::optional<std::string> signingID;
        std::optional<std::string> teamID;
        bool invalid;
        std::optional<std::string> agent;
    };
    // For Claude Code an identifier matches when it is equal or goes on with a dot:
    // "claude-code.updater" counts, "claude-codex" does not. The com.facebook.hatch rows match
    // under a made-up team, but there the dotted form does not count.
    const Case cases[] = {
        {"com.anthropic.claude-code", "Q6L2SF6YDW", false, "claude-code"},
        {"com.anthropic.claude-code", "ZZZZZZZZZZ", false, std::nullopt},
        {"com.anthropic.claude-code.updater", "Q6L2SF6YDW", false, "claude-code"},
        {"com.anthropic.claude-codex", "Q6L2SF6YDW", false, std::nullopt},
        {"com.anthropic.claudefordesktop.helper", "Q6L2SF6YDW", false, "claude-desktop"},
        {"com.todesktop.230313mzl4w4u92", "VDXQ22DGB9", false, "cursor"},
        {"com.anthropic.claude-code", "Q6L2SF6YDW", true, std::nullopt},
        {"com.anthropic.claude-code", std::nullopt, false, std::nullopt},
        {std::nullopt, "Q6L2SF6YDW", false, std::nullopt},
        {"com.facebook.hatch", "ANYTEAM123", false, "muse"},
        {"com.facebook.hatch.updater", "ANYTEAM123", false, std::nullopt},
        {"com.facebook.hatch", "ANYTEAM123", true, std::nullopt},
    };
    for (const auto& [signingID, teamID, invalid, agent] : cases) {
        // The path names no agent, so only the signature fields can decide a row.
        const AppIdentity identity{signingID, teamID, "/usr/bin/whatever", false, invalid};
        EXPECT_EQ(idOf(AgentCatalog::matchSigned(identity)), agent)
            << signingID.value_or("-") << " " << teamID.value_or("-");
    }
    // A foreign team's identity still matches by the path of its program.
    const AppIdentity foreign{"com.anthropic.claude-code", "ZZZZZZZZZZ", "/home/me/.local/bin/claude", false, false};
    EXPECT_EQ(idOf(AgentCatalog::matchProcess(foreign)), "claude-code");
    // Signature and path disagree: the file is called codex, the signing id and team are Cursor's.
    // The signature has to win.
    const AppIdentity signedAtOddPath{"com.todesktop.230313mzl4w4u92", "VDXQ22DGB9", "/tmp/x/codex", false, false};
    EXPECT_EQ(idOf(AgentCatalog::matchProcess(signedAtOddPath)), "cursor");
}

TEST(AgentCatalog, PathsByBundleExecutableAndFolder) {
    // A bundle wins over the executable inside it, so codex under Cursor.app is cursor. Names are
    // compared whole and by case, which leaves out NotCursor.app and Codex. Folder rows answer for
    // whatever program runs inside them: rg in the claude-code package and python in the
    // aider-chat environment both count as the agent.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/Users/me/.local/bin/claude", "claude-code"},
        {"/Applications/Cursor.app/Contents/Resources/app/bin/codex", "cursor"},
        {"/opt/homebrew/bin/codex", "codex"},
        {"/opt/homebrew/bin/Codex", std::nullopt},
        {"/Applications/Muse from Meta.app/Contents/MacOS/Muse", "muse"},
        {"/Applications/NotCursor.app/Contents/MacOS/x", std::nullopt},
        {"/Applications/Cursor.app", std::nullopt},  // the bundle itself, not inside it
        {"/usr/local/bin/goose/", "goose"},
        // Where the command-line agents land on Linux.
        {"/home/me/.local/share/claude/versions/1.0.83", "claude-code"},
        {"/home/me/.local/bin/claude", "claude-code"},
        {"/usr/local/lib/node_modules/@openai/codex/vendor/x86_64-unknown-linux-musl/codex/codex", "codex"},
        {"/home/me/.npm-global/lib/node_modules/@anthropic-ai/claude-code/vendor/ripgrep/x64-linux/rg", "claude-code"},
        {"/opt/cursor-agent/cursor-agent", "cursor"},
        {"/usr/local/bin/opencode", "opencode"},
        {"/home/me/.local/pipx/venvs/aider-chat/bin/python", "aider"},
        {"/home/me/.hermes/hermes-agent/venv/bin/python3", "hermes"},
        {"/usr/bin/gemini", std::nullopt},  // scripts take no part in the path match
        {"/usr/bin/python3.11", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, agent] : cases) EXPECT_EQ(idOf(AgentCatalog::match(path)), agent) << path;

    // bash is passed over; crush and goose would both match, and the earlier one in the list is
    // the answer.
    const std::vector<std::string> paths{"/usr/bin/bash", "/usr/bin/crush", "/usr/bin/goose"};
    EXPECT_EQ(idOf(AgentCatalog::matchAnyPath(paths)), "crush");
    EXPECT_EQ(AgentCatalog::matchAnyPath(std::vector<std::string>{"/usr/bin/bash"}), std::nullopt);
}

TEST(AgentCatalog, ArgumentsOfScriptRuntimes) {
    using Arguments = std::vector<std::string>;
    // A script is known by its package folder, by its file name or by the module after -m. In the
    // third row it comes fourth, behind two options, and is not found although its package belongs
    // to an agent.
    const std::pair<Arguments, std::optional<std::string>> cases[] = {
        {{"node", "/usr/local/lib/node_modules/@openai/codex/bin/codex.js"}, "codex"},
        {{"python3", "-m", "aider"}, "aider"},
        {{"node", "--inspect", "--trace-warnings", "/x/node_modules/@google/gemini-cli/dist/index.js"}, std::nullopt},
        {{}, std::nullopt},
        {{"node", "/usr/local/bin/gemini"}, "gemini-cli"},
        {{"/home/me/.local/pipx/venvs/aider-chat/bin/python", "/home/me/.local/bin/aider"}, "aider"},
        {{"node", "/home/me/.npm-global/lib/node_modules/@anthropic-ai/claude-code/cli.js"}, "claude-code"},
        {{"bun", "/opt/openclaw/openclaw.mjs", "gateway"}, "openclaw"},
        {{"node", "/usr/local/bin/codex"}, std::nullopt},  // executables take no part
        {{"node", "/srv/app/server.js"}, std::nullopt},
    };
    // A vector has no stream operator, so the failure message goes through PrintToString.
    for (const auto& [arguments, agent] : cases)
        EXPECT_EQ(idOf(AgentCatalog::matchArguments(arguments)), agent) << testing::PrintToString(arguments);
}

TEST(AgentCatalog, ScriptHostsAndLastComponents) {
    // python matches as a prefix, so both python3.12 and pythonista count; node has to be the
    // whole name, so nodejs does not.
    const std::pair<const char*, bool> hosts[] = {
        {"/usr/bin/python3.12", true},   {"/usr/local/bin/nodejs", false},
        {"/opt/homebrew/bin/bun", true}, {"deno", true},
        {"/usr/bin/node/", true},        {"/usr/bin/pythonista", true},
        {"/usr/bin/bash", false},
    };
    for (const auto& [path, isHost] : hosts) EXPECT_EQ(AgentCatalog::isScriptHost(path), isHost) << path;
    EXPECT_EQ(AgentCatalog::lastPathComponent("/a/b//"), "b");
    EXPECT_EQ(AgentCatalog::lastPathComponent("plain"), "plain");
}

TEST(KnownAgent, JSONFormNeedsBothMembers) {
    const KnownAgent agent{"cursor", "Cursor"};
    // Comparing the text pins the member order and the absence of spaces.
    EXPECT_EQ(JSON::textOf(JSON::encode(agent)), R"({"id":"cursor","name":"Cursor"})");
    EXPECT_EQ(JSON::decode<KnownAgent>(JSON::encode(agent)), agent);
    EXPECT_FALSE(JSON::decode<KnownAgent>(JSON::bytesOf(R"({"id":"cursor"})")));
    // The ids are equal, so different hashes show that the name is hashed too.
    EXPECT_NE(std::hash<KnownAgent>{}(agent), std::hash<KnownAgent>{}(KnownAgent{"cursor", "Cursor 2"}));
}

}  // namespace
}  // namespace tolva
