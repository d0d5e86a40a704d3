#include <gtest/gtest.h>

#include <QIcon>

#include "system/AgentAppIcons.h"

namespace sentora {
namespace {

// Says which paths it was asked about; its icon is 8 pixels wide.
struct RecordingSource final : AppIconSource {
    explicit RecordingSource(std::vector<std::string>& into) : asked(into) {}
    QIcon icon(const std::string& path) override {
        asked.push_back(path);
        return QIcon(QPixmap(8, 8));
    }
    std::vector<std::string>& asked;
};

TEST(AgentAppIcons, AnAgentGetsItsArtworkSquaredAndOtherProgramsTheFallback) {
    std::vector<std::string> asked;
    QStringList assets;
    AgentAppIcons icons(std::make_unique<RecordingSource>(asked), [&](const QString& name) {
        assets << name;
        if (name != "AgentAider") return QImage();
        QImage wide(30, 12, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        return wide;
    });

    const QIcon aider = icons.icon("/home/sam/.local/pipx/venvs/aider-chat/bin/python3");
    ASSERT_FALSE(aider.availableSizes().isEmpty());
    EXPECT_EQ(aider.availableSizes().front(), QSize(30, 30));
    const QImage drawn = aider.pixmap(30, 30).toImage();
    EXPECT_EQ(drawn.pixelColor(15, 2).alpha(), 0);  // the spare band stays clear
    EXPECT_EQ(drawn.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_TRUE(asked.empty());

    EXPECT_EQ(icons.icon("/usr/bin/cat").availableSizes().front(), QSize(8, 8));
    EXPECT_EQ(asked, (std::vector<std::string>{"/usr/bin/cat"}));
    EXPECT_EQ(assets, (QStringList{"AgentAider"}));

    EXPECT_EQ(AgentAppIcons::assetName("claude-desktop"), "AgentClaude");
    EXPECT_EQ(AgentAppIcons::assetName("some-new-agent"), "AgentUnknown");
}

}  // namespace
}  // namespace sentora
