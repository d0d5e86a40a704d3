#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "system/AppIconSource.h"

namespace sentora {

// The pictures of applications, with AI coding agents drawn by their own artwork (squared, the
// spare band clear) and every other program, or an agent without artwork, by `fallback`.
class AgentAppIcons final : public AppIconSource {
public:
    // An image of the application's resources by name; a null image when there is none.
    using AssetLoader = std::function<QImage(const QString& name)>;

    AgentAppIcons(std::unique_ptr<AppIconSource> fallback, AssetLoader assets = bundledAsset);
    // The application's own artwork ("qrc:…/Resources/Agents/<name>.png").
    static QImage bundledAsset(const QString& name);
    // The artwork's name for an agent of the catalogue; "AgentUnknown" for one without a row.
    static QString assetName(std::string_view agentID);

    // AppIconSource
    QIcon icon(const std::string& executablePath) override;

private:
    std::unique_ptr<AppIconSource> fallback_;
    AssetLoader assets_;
};

}  // namespace sentora
