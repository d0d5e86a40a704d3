/*
 * Answers requests for site logos and application icons from memory, filling it on demand. A logo
 * absent from logos_ is looked for in the cache folder, and failing that startFetch begins a chain
 * in which tryCandidate asks one address at a time until normalizedPNG accepts an answer. The PNG
 * then goes to disk and the picture into logos_, and logosChanged tells callers that got a null
 * image to ask again. A domain stands in inFlight_ while its chain runs and in failed_ after a
 * fruitless one; either keeps logo from starting another.
 */
#include "logos/LogoStore.h"

#include <spdlog/spdlog.h>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

#include "Log.h"
#include "UserFolders.h"
#include "identity/AppIdentity.h"
#include "shields/Brand.h"
#include "system/AppIconSource.h"

namespace sentora {
namespace {

// The DNS limits in characters: a whole name with its dots, and one label between dots.
constexpr int longestHostName = 253;
constexpr int longestLabel = 63;

// The largest picture an answer holds (an icon file may hold several sizes).
QImage largestPicture(const QByteArray& body) {
    QBuffer buffer;
    buffer.setData(body);
    QImageReader reader(&buffer);
    // A null image has width 0, so the first readable picture wins over it. Only a wider one
    // replaces it after that: widths 16, 48, 32 give 48, and of two equal widths the earlier
    // stays. If nothing can be decoded, the result stays null.
    QImage best;
    do {
        QImage picture = reader.read();
        if (!picture.isNull() && picture.width() > best.width()) best = std::move(picture);
    } while (reader.jumpToNextImage());
    return best;
}

}  // namespace

std::optional<std::filesystem::path> LogoStore::standardCacheFolder() {
    const auto caches = tolva::platform::UserFolders::current().caches();
    if (!caches) return std::nullopt;
    const auto folder = *caches / "Sentora" / "logos";
    // Taking an error code keeps create_directories from throwing; the path is returned whether or
    // not the folder could be made.
    std::error_code error;
    // A folder that cannot be made only means logos are not kept between runs.
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool LogoStore::isLogoDomain(const QString& domain) {
    if (domain.isEmpty() || domain.size() > longestHostName) return false;
    // Empty parts are kept by split, so "a..com" and "example.com." each yield an empty label and
    // are refused below, while "localhost" has one label and fails the count.
    const auto labels = domain.split(u'.');
    if (labels.size() < 2) return false;
    for (const auto& label : labels) {
        if (label.isEmpty() || label.size() > longestLabel || label.startsWith(u'-') || label.endsWith(u'-')) {
            return false;
        }
        for (const QChar c : label) {
            const bool allowed =
                (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
            if (!allowed) return false;
        }
    }
    return true;
}

std::vector<QUrl> LogoStore::candidates(const QString& domain) {
    if (!isLogoDomain(domain)) return {};
    const QString www = QStringLiteral("www.") + domain;
    std::vector<QUrl> addresses;
    for (const auto& [host, path] :
         {std::pair{domain, "/apple-touch-icon.png"}, std::pair{www, "/apple-touch-icon.png"},
          std::pair{domain, "/favicon.ico"}, std::pair{www, "/favicon.ico"}}) {
        QUrl address;
        address.setScheme(QStringLiteral("https"));
        // A host that strict parsing refuses leaves the address invalid, and it is then left out,
        // so the list may be shorter than four.
        address.setHost(host, QUrl::StrictMode);
        address.setPath(QString::fromLatin1(path));
        if (address.isValid()) addresses.push_back(address);
    }
    return addresses;
}

std::optional<QByteArray> LogoStore::normalizedPNG(const LogoResponse& response) {
    // The fetcher gives up at the same length, so the longest body taken is 1,999,999 bytes.
    if (response.status != 200 || response.body.size() >= maxBodyBytes) return std::nullopt;
    const QImage picture = largestPicture(response.body);
    if (picture.isNull() || picture.width() < minimumWidth) return std::nullopt;
    QImage square(logoPixels, logoPixels, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the picture is blended over them; without the fill,
    // its transparent parts would show leftovers.
    square.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, since a QPainter must be
        // finished with its device before the result is used.
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, logoPixels, logoPixels), picture);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

LogoStore::LogoStore(std::unique_ptr<LogoFetcher> fetcher, std::optional<std::filesystem::path> cacheFolder,
                     std::unique_ptr<AppIconSource> appIcons, QObject* parent)
    : QObject(parent),
      fetcher_(std::move(fetcher)),
      cacheFolder_(std::move(cacheFolder)),
      appIconSource_(std::move(appIcons)) {}

LogoStore::~LogoStore() = default;

QImage LogoStore::logo(const std::optional<tolva::Brand>& brand) {
    if (!brand || brand->domain.empty()) return {};
    return logo(QString::fromStdString(brand->domain));
}

QImage LogoStore::logo(const QString& domain) {
    if (domain.isEmpty()) return {};
    // Memory comes first, so a domain already in logos_ costs neither a disk read nor a signal.
    if (const auto found = logos_.constFind(domain); found != logos_.constEnd()) return *found;
    // The disk is read whether or not downloads are on; a missing file is looked for again next time.
    if (const auto file = logoFile(domain)) {
        QImage stored(QString::fromStdString(file->string()));
        if (!stored.isNull()) {
            // This emits logosChanged before the lookup returns. The logo is already in logos_ by
            // then, so a listener that asks for the same domain again is served from memory.
            storeLogo(domain, stored);
            return stored;
        }
    }
    if (enabled_ && fetcher_ && !inFlight_.contains(domain) && !failed_.contains(domain)) startFetch(domain);
    return {};
}

QIcon LogoStore::appIcon(const tolva::AppIdentity& app) { return appIcon(app.path); }

QIcon LogoStore::appIcon(const std::string& executablePath) {
    if (const auto found = appIcons_.find(executablePath); found != appIcons_.end()) return found->second;
    QIcon icon = appIconSource_ ? appIconSource_->icon(executablePath) : QIcon();
    // An empty icon is remembered too, so a path without one is not looked up again.
    appIcons_.emplace(executablePath, icon);
    return icon;
}

void LogoStore::setEnabled(bool enabled) {
    // Every "on" retries the sites that failed; running fetches finish either way.
    if (enabled) failed_.clear();
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Q_EMIT enabledChanged();
}

void LogoStore::setLogos(QHash<QString, QImage> logos) {
    // The new set replaces the old one whole, in memory only: files, inFlight_ and failed_ stay as
    // they are, and a domain left out is looked for on disk at its next request.
    if (logos_ == logos) return;
    logos_ = std::move(logos);
    Q_EMIT logosChanged();
}

std::optional<std::filesystem::path> LogoStore::logoFile(const QString& domain) const {
    // Only a host name may become a file name: nothing else can reach outside the folder.
    if (!cacheFolder_ || !isLogoDomain(domain)) return std::nullopt;
    return *cacheFolder_ / (domain.toStdString() + ".png");
}

void LogoStore::startFetch(const QString& domain) {
    inFlight_.insert(domain);
    // A name that isLogoDomain refuses has no candidates, so the first step already finds the list
    // used up and marks the domain as failed without any request.
    tryCandidate(domain, candidates(domain), 0);
}

void LogoStore::tryCandidate(const QString& domain, std::vector<QUrl> addresses, std::size_t index) {
    if (index >= addresses.size()) {
        inFlight_.remove(domain);
        failed_.insert(domain);
        tolva::platform::logger("logos")->debug("no logo for {}", domain.toStdString());
        return;
    }
    // Copied out first, because the call below moves the whole list into its callback.
    const QUrl address = addresses[index];
    // The answer may come after the store is gone, hence the QPointer instead of a bare this. The
    // callback owns the list and hands it on with the next index, so a domain has one request open
    // at a time.
    fetcher_->fetch(address, [self = QPointer<LogoStore>(this), domain, addresses = std::move(addresses),
                              index](std::optional<LogoResponse> response) mutable {
        if (!self) return;
        if (response) {
            if (auto png = normalizedPNG(*response)) {
                self->fetched(domain, *png);
                return;
            }
        }
        self->tryCandidate(domain, std::move(addresses), index + 1);
    });
}

void LogoStore::fetched(const QString& domain, const QByteArray& png) {
    // Taken out before logosChanged is emitted, so listeners find isFetching already false.
    inFlight_.remove(domain);
    if (const auto file = logoFile(domain)) {
        // Unsaved, the logo still shows until the application quits, and is fetched again after.
        QSaveFile out(QString::fromStdString(file->string()));
        // QSaveFile writes to a temporary file that replaces the real one only in commit, so a
        // write that fails halfway leaves no broken PNG for a later run to read.
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
            tolva::platform::logger("logos")->warn("could not keep the logo of {}", domain.toStdString());
        }
    }
    QImage logo;
    // Decoding the stored bytes makes the logo in memory the same picture a later run reads from
    // disk.
    if (!logo.loadFromData(png, "PNG")) {
        failed_.insert(domain);
        return;
    }
    storeLogo(domain, logo);
}

void LogoStore::storeLogo(const QString& domain, const QImage& logo) {
    // Inserted before the signal, so that listeners which call logo at once find it.
    logos_.insert(domain, logo);
    Q_EMIT logosChanged();
}

}  // namespace sentora
