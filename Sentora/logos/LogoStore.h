#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "logos/LogoFetcher.h"
#include "shields/Brand.h"

namespace tolva {
struct AppIdentity;
}  // namespace tolva

namespace sentora {

class AppIconSource;

// The small pictures pages show beside traffic: the logos of known companies' web sites and the
// icons of applications. A site's logo comes from memory, then from the cache folder, and only
// then, while logo downloads are on, from the site itself, fetched in the background; a site
// that gave no usable picture is not asked again until downloads are turned on again. Logos are
// kept as 64 × 64 pictures, on disk and in memory alike, and never expire. GUI thread only.
class LogoStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model owns the logo store: model.logos")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // Bodies this long or longer are not pictures worth taking.
    static constexpr qsizetype maxBodyBytes = 2'000'000;
    // Narrower pictures are not logos.
    static constexpr int minimumWidth = 16;
    // Edge in pixels of a stored logo.
    static constexpr int logoPixels = 64;

    // "Sentora/logos" in the user's cache folder, made when missing; none without a cache folder.
    static std::optional<std::filesystem::path> standardCacheFolder();
    // Whether a domain can name a logo and its file: letters, digits and hyphens in dot-separated
    // labels, at least two of them.
    static bool isLogoDomain(const QString& domain);
    // The addresses tried for a domain's logo, in order: the touch icon of the domain and of its
    // "www" host, then the favicon of each; none for a domain that is not a logo domain.
    static std::vector<QUrl> candidates(const QString& domain);
    // The stored form of an answer's picture, a 64 × 64 PNG stretched from it; nothing when the
    // answer is not a usable picture (not status 200, too long, not an image, too narrow).
    static std::optional<QByteArray> normalizedPNG(const LogoResponse& response);

    // Without a fetcher nothing is ever downloaded; without a cache folder nothing is kept on disk.
    LogoStore(std::unique_ptr<LogoFetcher> fetcher, std::optional<std::filesystem::path> cacheFolder,
              std::unique_ptr<AppIconSource> appIcons, QObject* parent = nullptr);
    ~LogoStore() override;

    // The logo of a brand's domain, or a null image when it is not at hand yet (a fetch may then
    // start; `logosChanged` tells when it arrives). Never waits for the network.
    QImage logo(const std::optional<tolva::Brand>& brand);
    QImage logo(const QString& domain);
    // The icon of an application by its program's path; looked up once a path.
    QIcon appIcon(const tolva::AppIdentity& app);
    QIcon appIcon(const std::string& executablePath);

    bool enabled() const { return enabled_; }
    // Turning downloads on, even when they already are, forgets which sites failed.
    void setEnabled(bool enabled);

    const QHash<QString, QImage>& logos() const { return logos_; }
    void setLogos(QHash<QString, QImage> logos);

    bool isFetching(const QString& domain) const { return inFlight_.contains(domain); }
    bool hasFailed(const QString& domain) const { return failed_.contains(domain); }

Q_SIGNALS:
    void logosChanged();
    void enabledChanged();

private:
    std::optional<std::filesystem::path> logoFile(const QString& domain) const;
    void startFetch(const QString& domain);
    void tryCandidate(const QString& domain, std::vector<QUrl> candidates, std::size_t index);
    void fetched(const QString& domain, const QByteArray& png);
    void storeLogo(const QString& domain, const QImage& logo);

    std::unique_ptr<LogoFetcher> fetcher_;
    std::optional<std::filesystem::path> cacheFolder_;
    std::unique_ptr<AppIconSource> appIconSource_;
    QHash<QString, QImage> logos_;
    std::unordered_map<std::string, QIcon> appIcons_;
    QSet<QString> inFlight_;
    QSet<QString> failed_;
    bool enabled_ = false;
};

}  // namespace sentora
