/*
 * Checks how a Wi-Fi warning becomes banner text, symbol and flags, and how that banner appears
 * and goes on the home state. The first two tests call WiFiTrustBanner::look directly, so they
 * need no model. The last one runs the whole path: a warning raised through the fake profiles
 * service reaches HomeState, which emits wifiChanged, and trustWifi() leads back to the same
 * service. The fixture's journal of service calls shows what was asked of it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "home/HomeState.h"
#include "home/WiFiTrustBanner.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

using Level = tolva::WiFiSecurityLevel;
using tolva::WiFiWarning;

// Leaving out `previous` stands for a network whose earlier security is not known, which the
// wording has to cope with. The bssid is the same in each warning, so no expectation here can
// depend on it.
WiFiWarning warning(std::string ssid, WiFiWarning::Kind kind, Level current, std::optional<Level> previous = {}) {
    return {.ssid = std::move(ssid),
            .bssid = "a0:b1:c2:d3:e4:f5",
            .kind = kind,
            .currentSecurity = current,
            .previousSecurity = previous};
}

TEST(WiFiTrustBanner, WordsColourAndAnswerByKind) {
    struct Case {
        WiFiWarning warning;
        WiFiTrustBanner::Look look;
    };
    // The two downgrade cases differ in what is known of the past: with a previous level the text
    // names it ("WPA2/WPA3 before"), without one it falls back to "stronger security before". For
    // a duplicate broadcast the stronger level travels inside the kind, so `strong` there gives
    // "One is wpa2/wpa3", while the current level, open, appears just as "the other weaker".
    const Case cases[] = {
        {warning("Cafe", WiFiWarning::Kind::securityDowngrade(), Level::open, Level::strong),
         {.title = "\u201C"
                   "Cafe\u201D looks weaker than the network you trust",
          .explanation = "It was WPA2/WPA3 before; now it's open (no password). This can be how a fake network "
                         "gets you to join it \u2014 check the network name with whoever runs it before continuing.",
          .symbol = "wifi.exclamationmark",
          .alarming = true,
          .asksFirst = true}},
        {warning("Cafe", WiFiWarning::Kind::securityDowngrade(), Level::weak),
         {.title = "\u201C"
                   "Cafe\u201D looks weaker than the network you trust",
          .explanation = "It was stronger security before; now it's weak (wep or an old, mixed mode). This can be how "
                         "a fake network gets you to join it \u2014 check the network name with whoever runs it before "
                         "continuing.",
          .symbol = "wifi.exclamationmark",
          .alarming = true,
          .asksFirst = true}},
        {warning("Office", WiFiWarning::Kind::newAccessPoint(), Level::strong, Level::strong),
         {.title = "\u201COffice\u201D is answered by a new access point",
          .explanation = "Probably just a replaced or added router. Vigila will remember it if you confirm.",
          .symbol = "wifi",
          .alarming = false,
          .asksFirst = false}},
        {warning("Office", WiFiWarning::Kind::duplicateBroadcast(Level::strong), Level::open),
         {.title = "Two devices are answering to \u201COffice\u201D right now",
          .explanation = "One is wpa2/wpa3, the other weaker. A real network doesn't normally do that \u2014 it may be "
                         "an impostor set up to look like this one.",
          .symbol = "wifi.exclamationmark",
          .alarming = true,
          .asksFirst = true}},
    };
    for (const auto& [given, look] : cases) EXPECT_EQ(WiFiTrustBanner::look(given), look) << look.explanation;
}

TEST(WiFiTrustBanner, TheNetworksNameStandsAsItCame) {
    // Names that careless handling would change: quotes, a "%@" that a formatting step could take
    // for a placeholder, characters outside ASCII, and capitals that recasing would lose.
    for (const std::string name : {"Bob's \"Free\" %@ WiFi", "\u5496\u5561\u9986", "\u00C9COLE"}) {
        EXPECT_EQ(WiFiTrustBanner::look(warning(name, WiFiWarning::Kind::newAccessPoint(), Level::strong)).title,
                  "\u201C" + name + "\u201D is answered by a new access point");
    }
}

TEST(WiFiTrustBanner, HomeShowsTheWarningAtOnceAndTrustingClearsIt) {
    ModelFixture fixture;
    auto& model = fixture.make();
    HomeState home;
    giveServices(home, model);
    auto& profiles = *fixture.services.profiles;
    EXPECT_FALSE(home.wifiShown());
    QSignalSpy banner(&home, &HomeState::wifiChanged);

    profiles.warn(warning("Cafe", WiFiWarning::Kind::securityDowngrade(), Level::open, Level::strong));
    // No event loop runs between the warning and this check, so the signal has to come within the
    // warn() call itself.
    EXPECT_EQ(banner.count(), 1);
    EXPECT_TRUE(home.wifiShown());
    EXPECT_TRUE(home.wifiAsksFirst());
    EXPECT_EQ(home.wifiTitle(),
              "\u201C"
              "Cafe\u201D looks weaker than the network you trust");

    // Setting up the services may already have written to the journal, so the calls are counted
    // from this point.
    const auto mark = fixture.services.journal.size();
    home.trustWifi();
    EXPECT_EQ(fixture.journalSince(mark), Journal{"profiles.trustCurrentNetwork"});
    EXPECT_FALSE(home.wifiShown()) << "the banner goes with the warning";
    EXPECT_EQ(banner.count(), 2);

    // The mark is still the old one, so a size of 1 means that this second call added nothing to
    // the journal.
    home.trustWifi();
    EXPECT_EQ(fixture.journalSince(mark).size(), 1u) << "nothing to trust without a warning";
}

}  // namespace
}  // namespace sentora
