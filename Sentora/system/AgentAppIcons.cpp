/*
 * Chooses an icon for an executable path in two stages. The agent catalogue is asked first, and a
 * match leads through the table of artwork names to the asset loader. A path the catalogue does
 * not match, or artwork that loads as a null image, goes on to the fallback source.
 */
#include "system/AgentAppIcons.h"

#include <QIcon>
#include <QPainter>
#include <array>
#include <string_view>
#include <utility>

#include "agents/AgentCatalog.h"

namespace sentora {

namespace {

// The size is written out, so it must change with the rows: too small does not compile, and too
// large leaves pairs of empty strings at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> agentImageAssets{{
    {"openclaw", "AgentOpenClaw"},
    {"hermes", "AgentHermes"},
    {"gemini-cli", "AgentGeminiCLI"},
    {"chatgpt", "AgentDots"},
    {"muse", "AgentMuse"},
    {"claude-code", "AgentClaudeCode"},
    {"trae", "AgentTrae"},
    {"kiro", "AgentKiro"},
    {"windsurf", "AgentWindsurf"},
    {"crush", "AgentCrush"},
    {"goose", "AgentGoose"},
    {"aider", "AgentAider"},
    {"opencode", "AgentOpencode"},
    {"qwen-code", "AgentQwenCode"},
    {"amp", "AgentAmp"},
    {"copilot-cli", "AgentCopilotCLI"},
    {"cursor", "AgentCursor"},
    {"claude-desktop", "AgentClaude"},
}};

// The artwork centred on a square canvas as wide as its larger side, its proportions kept.
QImage squared(const QImage& image) {
    const int side = std::max(image.width(), image.height());
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the spare band would show garbage without this.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // A 100 by 60 image gets a canvas of side 100 and is drawn at (0, 20).
    painter.drawImage(QPoint((side - image.width()) / 2, (side - image.height()) / 2), image);
    return canvas;
}

}  // namespace

AgentAppIcons::AgentAppIcons(std::unique_ptr<AppIconSource> fallback, AssetLoader assets)
    : fallback_(std::move(fallback)), assets_(std::move(assets)) {}

QImage AgentAppIcons::bundledAsset(const QString& name) {
    return QImage(":/qt/qml/Sentora/Resources/Agents/" + name + ".png");
}

QString AgentAppIcons::assetName(std::string_view agentID) {
    for (const auto& [id, name] : agentImageAssets)
        if (id == agentID) return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return QStringLiteral("AgentUnknown");
}

QIcon AgentAppIcons::icon(const std::string& executablePath) {
    if (const auto agent = tolva::AgentCatalog::match(executablePath)) {
        // An agent without a row still asks the loader, under the name "AgentUnknown".
        if (const QImage artwork = assets_(assetName(agent->id)); !artwork.isNull())
            return QIcon(QPixmap::fromImage(squared(artwork)));
    }
    return fallback_ ? fallback_->icon(executablePath) : QIcon();
}

}  // namespace sentora
