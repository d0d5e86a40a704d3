/*
 * Checks flag lookup against a fake folder that records the keys it is asked for. The loader it
 * hands out feeds the cache or the flag lookup, so the counts show which requests were answered
 * from memory or turned away beforehand.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <map>
#include <string>

#include "kit/FlagCache.h"
#include "kit/Flags.h"

namespace sentora {
namespace {

// A flag folder holding only "de" and "fr", counting what is asked of it.
struct CountingFolder {
    std::map<std::string, int> asked;

    // The loader points back at this folder, so the folder must outlive whatever holds the loader.
    FlagCache::Loader loader() {
        return [this](const std::string& key) {
            // Counted before the lookup, so misses show up as well.
            ++asked[key];
            if (key != "de" && key != "fr") return QImage();
            QImage flag(4, 3, QImage::Format_ARGB32_Premultiplied);
            flag.fill(key == "de" ? Qt::black : Qt::blue);
            return flag;
        };
    }
};

TEST(FlagCache, ReadsEachFlagOnceAndRemembersMisses) {
    CountingFolder folder;
    FlagCache cache(folder.loader());
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(cache.image("de").isNull());
        EXPECT_TRUE(cache.image("qq").isNull());
    }
    EXPECT_EQ(folder.asked, (std::map<std::string, int>{{"de", 1}, {"qq", 1}}));
}

TEST(Flags, TakesCodesInAnyCaseAndNeverAsksForWhatIsNoCountry) {
    CountingFolder folder;
    Flags flags(folder.loader());
    EXPECT_EQ(flags.image(" DE ").pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(flags.image("Fr").pixelColor(0, 0), QColor(Qt::blue));
    for (const char* notACountry : {"", "xx", "ZZ", "deu", "d", "dé", "1e"}) {
        EXPECT_TRUE(flags.image(QString::fromUtf8(notACountry)).isNull()) << notACountry;
    }
    // A valid code without a file does reach the folder, unlike the codes above.
    EXPECT_TRUE(flags.image("jp").isNull());
    EXPECT_EQ(folder.asked, (std::map<std::string, int>{{"de", 1}, {"fr", 1}, {"jp", 1}}));
}

TEST(Flags, NamesPlacesFromWhatIsKnown) {
    // Place names depend on the language; the setting stays for the rest of the process.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    CountingFolder folder;
    const Flags flags(folder.loader());
    struct Case {
        const char* city;
        const char* country;
        const char* text;
    };
    // An unknown code such as xx is shown as it stands, and the fallback text appears only when
    // both fields are empty.
    for (const auto& c : {Case{"Berlin", "de", "Berlin, Germany"}, Case{"Berlin", "", "Berlin"},
                          Case{"", "FR", "France"}, Case{"", "", "Unknown"}, Case{"Atlantis", "xx", "Atlantis, xx"}}) {
        EXPECT_EQ(flags.locationText(c.city, c.country, "Unknown"), QString::fromUtf8(c.text)) << c.city << c.country;
    }
    EXPECT_EQ(flags.name("de"), "Germany");
    EXPECT_EQ(flags.name(""), "");
}

}  // namespace
}  // namespace sentora
