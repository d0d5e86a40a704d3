/*
 * Pairs mascot picture names with 3D figure names in one constant table and decides whether a
 * stage gets a figure. chooseModel rules out the stage's own conditions first, then looks the
 * picture up through modelFor; an empty result means the flat picture. The table views string
 * literals, so the spans and views handed out stay valid for the whole run.
 */
#include "mascot/MascotModels.h"

#include <algorithm>

namespace sentora::mascot {
namespace {

constexpr ModelRow rows[] = {
    {"Mascot", "mascot"},
    {"MascotAllGood", "all-under-control"},
    {"MascotPilot", "vigila-pilot-v2"},
    {"MascotCoffee", "coffee-shop"},
    {"MascotParanoid", "paranoid-detective"},
    {"MascotUnderAttack", "under-attack-knight"},
    {"MascotKillSwitch", "kill-switch"},
    {"MascotAgent", "agent-profile"},
    {"AgentOpenClaw", "agent-openclaw"},
    {"AgentHermes", "agent-hermes"},
    {"AgentGeminiCLI", "agent-gemini-cli"},
    {"AgentClaudeCode", "agent-claude-code"},
    {"AgentDots", "agent-dots"},
    {"AgentMuse", "agent-muse"},
    {"AgentClaude", "agent-claude"},
    {"AgentCursor", "agent-cursor"},
    {"AgentCopilotCLI", "agent-copilot-cli"},
    {"AgentAmp", "agent-amp"},
    {"AgentQwenCode", "agent-qwen-code"},
    {"AgentOpencode", "agent-opencode"},
    {"AgentAider", "agent-aider"},
    {"AgentGoose", "agent-goose"},
    {"AgentCrush", "agent-crush"},
    {"AgentWindsurf", "agent-windsurf"},
    {"AgentKiro", "agent-kiro"},
    {"AgentTrae", "agent-trae"},
    {"AgentUnknown", "agent-unknown"},
};

}  // namespace

std::span<const ModelRow> modelRows() { return rows; }

std::optional<std::string_view> modelFor(std::string_view picture) {
    // The match is exact and case-sensitive: "MascotCoffee" gives "coffee-shop", while an unlisted
    // or empty name reaches the end and gives nothing.
    const auto found = std::ranges::find(rows, picture, &ModelRow::picture);
    if (found == std::end(rows)) return std::nullopt;
    return found->model;
}

std::optional<std::string> chooseModel(std::string_view picture, bool snapshotMode, bool figuresDisabled,
                                       const std::set<std::string, std::less<>>& failed) {
    if (snapshotMode || figuresDisabled) return std::nullopt;
    const auto model = modelFor(picture);
    // The set's std::less<> lets it be searched with a string_view, without building a string.
    if (!model || failed.contains(*model)) return std::nullopt;
    return std::string(*model);
}

}  // namespace sentora::mascot
