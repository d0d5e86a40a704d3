/*
 * Exercises the logo store with a fetcher whose answers the test gives by hand, an icon source
 * that counts lookups and a temporary folder as the disk cache. Asking for a logo returns what
 * memory or disk holds, or a null image, and may start a download if downloads are on. An answer
 * then either yields a normalized picture, which is kept and announced through logosChanged, or
 * moves the store on to its next candidate. Answers run the store's code directly, so no network
 * or waiting is involved.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>

#include "identity/AppIdentity.h"
#include "logos/LogoStore.h"
#include "shields/Brand.h"
#include "system/AppIconSource.h"

namespace sentora {
namespace {

// Encodes a one-colour image in memory, so tests can vary size and format without picture files. A
// format that Qt cannot write fails the expectation, which names it.
QByteArray picture(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Answers what the test tells it to, when it tells it to; records every request.
class FakeFetcher final : public LogoFetcher {
public:
    struct Pending {
        QUrl url;
        Completion done;
    };
    std::deque<Pending> pending;
    std::vector<QUrl> asked;

    void fetch(const QUrl& url, Completion done) override {
        asked.push_back(url);
        pending.push_back({url, std::move(done)});
    }
    // Answers the oldest request.
    void answer(std::optional<LogoResponse> response) {
        ASSERT_FALSE(pending.empty());
        // Taken off the queue before it runs: a failed answer makes the store fetch its next
        // candidate at once, and that request joins pending during the call.
        auto next = std::move(pending.front());
        pending.pop_front();
        next.done(std::move(response));
    }
};

class CountingIcons final : public AppIconSource {
public:
    int lookups = 0;
    QIcon icon(const std::string&) override {
        ++lookups;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

// The store owns the fetcher and the icon source; the raw pointers let tests reach them and are
// valid only while the store lives. They are declared before the store because its initializer
// hands them over, and the folder comes first so that it is removed after the store is gone.
struct Store {
    QTemporaryDir folder;
    FakeFetcher* fetcher = new FakeFetcher;
    CountingIcons* icons = new CountingIcons;
    LogoStore store{std::unique_ptr<LogoFetcher>(fetcher), std::filesystem::path(folder.path().toStdString()),
                    std::unique_ptr<AppIconSource>(icons)};

    // Follows the store's naming of cached files, example.com becoming example.com.png, so that
    // tests can read one or put one in place.
    std::filesystem::path file(const char* domain) const {
        return std::filesystem::path(folder.path().toStdString()) / (std::string(domain) + ".png");
    }
};

TEST(LogoStore, TriesTheTouchIconsThenTheFaviconsOfTheDomainAndItsWwwHost) {
    const auto urls = LogoStore::candidates("example.com");
    ASSERT_EQ(urls.size(), 4u);
    EXPECT_EQ(urls[0].toString(), "https://example.com/apple-touch-icon.png");
    EXPECT_EQ(urls[1].toString(), "https://www.example.com/apple-touch-icon.png");
    EXPECT_EQ(urls[2].toString(), "https://example.com/favicon.ico");
    EXPECT_EQ(urls[3].toString(), "https://www.example.com/favicon.ico");
    // Only a host name may name a logo's file.
    for (const char* unsafe : {"", "localhost", "../../etc/passwd", "a/b.com", "a..com", ".a.com", "a.com.", "-a.com",
                               "a-.com", "ex ample.com", "a.com:8080", "user@a.com", "caf\u00e9.fr", "a.com%2f"}) {
        EXPECT_FALSE(LogoStore::isLogoDomain(unsafe)) << unsafe;
        EXPECT_TRUE(LogoStore::candidates(unsafe).empty()) << unsafe;
    }
    // The punycode form passes, where the accented spelling in the list above is refused.
    EXPECT_TRUE(LogoStore::isLogoDomain("xn--caf-dma.fr"));
    EXPECT_TRUE(LogoStore::isLogoDomain("my-site.co.uk"));
}

TEST(LogoStore, TakesOnlyA200AnswerWithAWideEnoughPictureShorterThanTwoMillionBytes) {
    // Grows a valid picture to an exact length, so the two cases around two million bytes differ
    // by one byte of padding and nothing else.
    const auto padded = [](QByteArray body, qsizetype length) {
        body.resize(length, '\0');  // bytes after a picture's end are not read
        return body;
    };
    struct Case {
        const char* what;
        LogoResponse response;
        bool taken;
    };
    const Case cases[] = {
        {"a PNG", {200, picture(180, 180)}, true},
        {"an icon file", {200, picture(32, 32, "ICO")}, true},
        {"16 wide", {200, picture(16, 16)}, true},
        {"12 wide", {200, picture(12, 12)}, false},
        {"not found", {404, picture(64, 64)}, false},
        {"a redirect", {301, picture(64, 64)}, false},
        {"HTML", {200, "<!doctype html><html><body>Not here</body></html>"}, false},
        {"empty", {200, {}}, false},
        {"1,999,999 bytes", {200, padded(picture(32, 32), 1'999'999)}, true},
        {"2,000,000 bytes", {200, padded(picture(32, 32), 2'000'000)}, false},
    };
    for (const auto& c : cases) {
        const auto png = LogoStore::normalizedPNG(c.response);
        EXPECT_EQ(png.has_value(), c.taken) << c.what;
        if (!png) continue;
        QImage stored;
        ASSERT_TRUE(stored.loadFromData(*png, "PNG")) << c.what;
        // Whatever size came in, the stored picture is 64 by 64: a picture 16 wide is scaled up
        // and one 180 wide is scaled down.
        EXPECT_EQ(stored.size(), QSize(64, 64)) << c.what;
    }
}

TEST(LogoStore, MovesOnUntilACandidateGivesALogoThenKeepsItInMemoryAndOnDisk) {
    Store s;
    s.store.setEnabled(true);
    QSignalSpy changed(&s.store, &LogoStore::logosChanged);
    const tolva::Brand brand{.name = "Example", .domain = "example.com"};
    EXPECT_TRUE(s.store.logo(brand).isNull());
    EXPECT_TRUE(s.store.isFetching("example.com"));

    s.fetcher->answer(std::nullopt);                                    // no connection
    s.fetcher->answer(LogoResponse{404, {}});                           // www: not found
    s.fetcher->answer(LogoResponse{200, "<html>no icon here</html>"});  // a page, not a picture
    // Three failures of different kinds have used up three of the four candidates. The last one is
    // now being asked, and nothing has been announced yet.
    ASSERT_EQ(s.fetcher->pending.size(), 1u);
    EXPECT_EQ(s.fetcher->pending.front().url.toString(), "https://www.example.com/favicon.ico");
    EXPECT_TRUE(changed.isEmpty());
    s.fetcher->answer(LogoResponse{200, picture(48, 48, "ICO")});

    EXPECT_FALSE(s.store.isFetching("example.com"));
    EXPECT_EQ(changed.size(), 1);
    const QImage logo = s.store.logo(brand);
    EXPECT_EQ(logo.size(), QSize(64, 64));
    // PNG is lossless, so the cached file reads back equal to the picture in memory.
    EXPECT_EQ(QImage(QString::fromStdString(s.file("example.com").string())), logo);
    EXPECT_EQ(s.fetcher->asked.size(), 4u);
}

TEST(LogoStore, ASiteThatGaveNothingIsAskedAgainOnlyAfterDownloadsAreTurnedOn) {
    Store s;
    s.store.setEnabled(true);
    s.store.logo("nothing.example");
    // One answer for each of the four candidates; after the last the domain counts as failed, and
    // asking again sends nothing.
    for (int i = 0; i < 4; ++i) s.fetcher->answer(LogoResponse{500, {}});
    EXPECT_TRUE(s.store.hasFailed("nothing.example"));
    s.store.logo("nothing.example");
    EXPECT_TRUE(s.fetcher->pending.empty());

    // Turning on again, even when already on, forgets the failures.
    s.store.setEnabled(true);
    s.store.logo("nothing.example");
    EXPECT_EQ(s.fetcher->pending.size(), 1u);
    for (int i = 0; i < 4; ++i) s.fetcher->answer(LogoResponse{500, {}});
    // Turning downloads off keeps the failures; it is turning them on that clears them.
    s.store.setEnabled(false);
    EXPECT_TRUE(s.store.hasFailed("nothing.example"));
    s.store.setEnabled(true);
    s.store.logo("nothing.example");
    EXPECT_EQ(s.fetcher->pending.size(), 1u);
    // Two full rounds of four candidates and the first request of a third: 4 + 4 + 1.
    EXPECT_EQ(s.fetcher->asked.size(), 9u);
}

TEST(LogoStore, TwoAsksForOneDomainStartOneFetch) {
    Store s;
    s.store.setEnabled(true);
    s.store.logo("example.com");
    s.store.logo("example.com");
    s.store.logo("other.org");
    // One request per domain: the second ask finds example.com's fetch still running, and its next
    // candidate is not tried before an answer comes.
    EXPECT_EQ(s.fetcher->asked.size(), 2u);
}

TEST(LogoStore, WhileDownloadsAreOffOnlyTheDiskCacheAnswers) {
    Store s;
    EXPECT_TRUE(s.store.logo("example.com").isNull());
    EXPECT_TRUE(s.store.logo(std::nullopt).isNull());
    EXPECT_TRUE(s.store.logo(tolva::Brand{.name = "No site"}).isNull());
    EXPECT_TRUE(s.fetcher->asked.empty());

    QImage kept(64, 64, QImage::Format_ARGB32);
    kept.fill(Qt::yellow);
    // The same domain came back empty above, so this file is found only if that miss was not
    // remembered as final.
    ASSERT_TRUE(kept.save(QString::fromStdString(s.file("example.com").string())));
    QSignalSpy changed(&s.store, &LogoStore::logosChanged);
    EXPECT_EQ(s.store.logo("example.com"), kept);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(s.store.logos().contains("example.com"));
    EXPECT_TRUE(s.fetcher->asked.empty());
    // A name that is not a host name is never read from the disk, nor fetched.
    s.store.setEnabled(true);
    // Downloads are on by now, so it is the name itself that holds the request back.
    EXPECT_TRUE(s.store.logo("../example.com").isNull());
    EXPECT_TRUE(s.fetcher->asked.empty());
}

TEST(LogoStore, AFetchRunningWhenDownloadsTurnOffStillLandsAndAGoneStoreIgnoresItsAnswer) {
    auto s = std::make_unique<Store>();
    s->store.setEnabled(true);
    s->store.logo("example.com");
    s->store.setEnabled(false);
    // Switching off stops new fetches but not the one under way: its logo is kept and returned
    // while downloads are still off.
    s->fetcher->answer(LogoResponse{200, picture(32, 32)});
    EXPECT_FALSE(s->store.logo("example.com").isNull());

    s->store.setEnabled(true);
    s->store.logo("gone.example");
    // Moved out because the store owns the fetcher, so resetting s would destroy the pending
    // completion too. Called afterwards, it has to notice that its store is gone.
    auto answer = std::move(s->fetcher->pending.front().done);
    s.reset();
    answer(LogoResponse{200, picture(32, 32)});  // nothing to reach: no crash
}

TEST(LogoStore, AssigningEqualLogosIsSilent) {
    Store s;
    QSignalSpy changed(&s.store, &LogoStore::logosChanged);
    QImage logo(64, 64, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    s.store.setLogos({{"a.com", logo}});
    // copy() has pixel data of its own, so the two logos are equal by content and not by shared
    // storage.
    s.store.setLogos({{"a.com", logo.copy()}});
    EXPECT_EQ(changed.size(), 1);
}

TEST(LogoStore, AnAppsIconIsLookedUpOncePerPath) {
    Store s;
    const tolva::AppIdentity app{.path = "/usr/bin/curl"};
    const QIcon first = s.store.appIcon(app);
    EXPECT_FALSE(first.isNull());
    s.store.appIcon(app);
    s.store.appIcon(tolva::AppIdentity{.path = "/usr/bin/wget"});
    // Three asks for two paths: the repeated one is answered from what the store kept, and the
    // equal cache keys below show that it is the same icon and not a second one that looks alike.
    EXPECT_EQ(s.icons->lookups, 2);
    EXPECT_EQ(s.store.appIcon(app).cacheKey(), first.cacheKey());
}

}  // namespace
}  // namespace sentora
