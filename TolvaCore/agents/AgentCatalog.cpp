/*
 * Decides from fixed tables which agent an identity, a path or an argument list belongs to. Signed
 * identities are compared with the two signing tables, paths and arguments with the pattern table
 * row by row. The signing tables hold only agent ids, which are looked up in the pattern table, so
 * every answer is one of its rows' agents. The tables are built on first use and only read
 * afterwards, so the functions share no changing state.
 */
#include "agents/AgentCatalog.h"

#include <algorithm>

#include "identity/AppIdentity.h"

namespace tolva::AgentCatalog {
namespace {

// A signed identity that counts only when the named team signed it.
struct TeamSignedAgent {
    std::string_view signingID;
    std::string_view teamID;
    std::string_view agentID;
};

constexpr TeamSignedAgent teamSignedAgents[] = {
    {"com.anthropic.claude-code", "Q6L2SF6YDW", "claude-code"},
    {"com.anthropic.claudefordesktop", "Q6L2SF6YDW", "claude-desktop"},
    {"com.todesktop.230313mzl4w4u92", "VDXQ22DGB9", "cursor"},
    {"com.nousresearch.hermes", "T2F6S8MF7C", "hermes"},
};

// Signing identifiers accepted whoever signed them; exact matches only.
struct AnyTeamAgent {
    std::string_view signingID;
    std::string_view agentID;
};

constexpr AnyTeamAgent anyTeamAgents[] = {{"com.facebook.hatch", "muse"}};

constexpr std::string_view scriptRuntimes[] = {"node", "bun", "deno"};
constexpr std::string_view pythonPrefix = "python";

// A user's own copy of Claude Code's native installer links itself here.
constexpr std::string_view claudeUserLauncher = "/.local/bin/claude";

// The braces of a row follow the field order of Pattern: agent, apps, executables, folders,
// scripts. An empty list matches nothing. The scripts column is read only by matchArguments, so
// "/usr/bin/aider" is no match as an executable path but is one as a runtime's argument; folder
// fragments count in both.
std::vector<Pattern> makePatterns() {
    return {
        {{"claude-code", "Claude Code"}, {}, {}, {"/claude/versions/", "/node_modules/@anthropic-ai/claude-code/"}, {}},
        {{"claude-desktop", "Claude"}, {"Claude.app"}, {}, {}, {}},
        {{"cursor", "Cursor"}, {"Cursor.app"}, {"cursor-agent"}, {}, {}},
        {{"chatgpt", "ChatGPT"}, {"ChatGPT.app"}, {}, {}, {}},
        {{"codex", "Codex"}, {}, {"codex"}, {"/node_modules/@openai/codex/"}, {}},
        {{"openclaw", "OpenClaw"},
         {"OpenClaw.app"},
         {},
         {"/.openclaw/", "/node_modules/openclaw/"},
         {"openclaw", "openclaw.mjs", "openclaw.js"}},
        {{"hermes", "Hermes Agent"}, {}, {}, {"/.hermes/", "/hermes-agent/"}, {"hermes"}},
        {{"gemini-cli", "Gemini CLI"}, {}, {}, {"/node_modules/@google/gemini-cli/"}, {"gemini"}},
        {{"copilot-cli", "GitHub Copilot CLI"}, {}, {}, {"/node_modules/@github/copilot/"}, {"copilot"}},
        {{"amp", "Amp"}, {}, {}, {"/node_modules/@sourcegraph/amp/"}, {"amp"}},
        {{"qwen-code", "Qwen Code"}, {}, {}, {"/node_modules/@qwen-code/qwen-code/"}, {"qwen"}},
        {{"opencode", "opencode"}, {}, {"opencode"}, {"/node_modules/opencode-ai/"}, {"opencode"}},
        {{"aider", "Aider"}, {}, {}, {"/aider-chat/", "/aider_chat/"}, {"aider"}},
        {{"goose", "Goose"}, {"Goose.app"}, {"goose"}, {}, {}},
        {{"crush", "Crush"}, {}, {"crush"}, {}, {}},
        {{"windsurf", "Windsurf"}, {"Windsurf.app"}, {}, {}, {}},
        {{"kiro", "Kiro"}, {"Kiro.app"}, {}, {}, {}},
        {{"trae", "Trae"}, {"Trae.app"}, {}, {}, {}},
        {{"muse", "Muse"}, {"Muse from Meta.app"}, {}, {}, {}},
    };
}

// An id without a row would dereference the end iterator, so a new signing entry needs its row in
// makePatterns too. The reference points into the static table, not to a copy.
const KnownAgent& agentWithID(std::string_view id) {
    const auto& rows = patterns();
    const auto row = std::ranges::find(rows, id, [](const Pattern& pattern) { return pattern.agent.id; });
    return row->agent;  // every identifier of the tables above names a row
}

bool containsAny(std::string_view text, const std::vector<std::string_view>& fragments) {
    return std::ranges::any_of(fragments, [&](std::string_view fragment) { return text.contains(fragment); });
}

bool equalsAny(std::string_view text, const std::vector<std::string_view>& names) {
    return std::ranges::find(names, text) != names.end();
}

// Whether the path lies inside a bundle folder of that name: "/" + name + "/" somewhere in it.
bool liesInBundle(std::string_view path, std::string_view bundle) {
    // One failed occurrence does not settle it, so the search goes on one character later. In
    // "/MyCursor.app/Cursor.app/x" the first "Cursor.app" follows a "y" and is refused, the second
    // stands between slashes and counts. A path that ends with the bundle name is not inside it.
    for (std::size_t at = path.find(bundle); at != std::string_view::npos; at = path.find(bundle, at + 1)) {
        const std::size_t end = at + bundle.size();
        if (at > 0 && path[at - 1] == '/' && end < path.size() && path[end] == '/') return true;
    }
    return false;
}

}  // namespace

// The first call builds the table, and C++ makes that initialisation safe when threads race for
// it. The views in the rows point at string literals, so they never dangle.
const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> table = makePatterns();
    return table;
}

const std::vector<KnownAgent>& known() {
    static const std::vector<KnownAgent> agents = [] {
        std::vector<KnownAgent> list;
        for (const auto& pattern : patterns()) list.push_back(pattern.agent);
        return list;
    }();
    return agents;
}

// "/usr/bin/node/" gives "node". A path of slashes alone shrinks to "/" and is returned as such,
// and a text without a slash comes back whole. The result views the caller's text and must not
// outlive it.
std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::optional<KnownAgent> matchSigned(const AppIdentity& identity) {
    // A missing team id ends the match here, so even the entries accepted from any team need an
    // identity that carries some team.
    if (identity.signatureInvalid || !identity.signingID || !identity.teamID) return std::nullopt;
    const std::string_view signingID = *identity.signingID;
    for (const auto& entry : teamSignedAgents) {
        if (*identity.teamID != entry.teamID) continue;
        // Helpers signed under an agent's identifier count as the agent, but only past a dot:
        // "com.anthropic.claude-code.helper" matches, "com.anthropic.claude-codex" does not. The
        // size test comes before the index, which would otherwise read past the end on an equal
        // identifier.
        const bool nested = signingID.starts_with(entry.signingID) && signingID.size() > entry.signingID.size() &&
                            signingID[entry.signingID.size()] == '.';
        if (signingID == entry.signingID || nested) return agentWithID(entry.agentID);
    }
    for (const auto& entry : anyTeamAgents) {
        if (signingID == entry.signingID) return agentWithID(entry.agentID);
    }
    return std::nullopt;
}

std::optional<KnownAgent> match(std::string_view path) {
    // No row lists "claude" as an executable and this path holds none of the folder fragments, so
    // the launcher needs its own test.
    if (path.ends_with(claudeUserLauncher)) return agentWithID("claude-code");
    const std::string_view name = lastPathComponent(path);
    // The first row that matches in any of the three ways wins, even if a later row would match
    // too. A program below "/Cursor.app/" that also lies in "/node_modules/@openai/codex/" is
    // therefore given to "cursor", whose row comes earlier.
    for (const auto& row : patterns()) {
        const bool inBundle =
            std::ranges::any_of(row.apps, [&](std::string_view app) { return liesInBundle(path, app); });
        if (inBundle || equalsAny(name, row.executables) || containsAny(path, row.folders)) return row.agent;
    }
    return std::nullopt;
}

std::optional<KnownAgent> matchProcess(const AppIdentity& identity) {
    if (auto agent = matchSigned(identity)) return agent;
    return match(identity.path);
}

std::optional<KnownAgent> matchArguments(std::span<const std::string> arguments) {
    // The bound by size is needed because taking more elements than a span holds is undefined.
    // Arguments are the outer loop, so an earlier argument beats an earlier row. With node, one
    // option and a script path, the script is the third argument and still examined; after two
    // options it would not be.
    for (const auto& argument : arguments.first(std::min(arguments.size(), examinedArguments))) {
        const std::string_view name = lastPathComponent(argument);
        for (const auto& row : patterns()) {
            if (equalsAny(name, row.scripts) || containsAny(argument, row.folders)) return row.agent;
        }
    }
    return std::nullopt;
}

std::optional<KnownAgent> matchAnyPath(std::span<const std::string> paths) {
    for (const auto& path : paths) {
        if (auto agent = match(path)) return agent;
    }
    return std::nullopt;
}

bool isScriptHost(std::string_view path) {
    const std::string_view name = lastPathComponent(path);
    // Python is matched by prefix so that versioned names such as "python3.12" count; the other
    // runtimes must match in full.
    return name.starts_with(pythonPrefix) || std::ranges::find(scriptRuntimes, name) != std::end(scriptRuntimes);
}

}  // namespace tolva::AgentCatalog
