/*
 * Tests how the app follows the Wi-Fi: which place becomes active, when the security mode rises by
 * itself, and when a network draws a warning. Each test builds a fixture around a fake
 * NetworkManager, joins access points on it and reads the result from the manager, the rule store
 * and the saved trust file. A look at the network comes from networkDidChange(), from the manual
 * scheduler reaching lookPeriod after start(), or from a change signal. The clock moves only
 * through advance(), so a periodic look never happens between two steps unless the test asks for
 * it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "json/JSON.h"
#include "places/WiFiProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/ManualScheduler.h"
#include "support/FakeNetworkManager.h"
#include "support/PlacesFixture.h"
#include "support/PrivateBus.h"
#include "system/NetworkManagerWiFi.h"

namespace sentora {
namespace {

using Level = tolva::SecurityLevel;
using WiFiLevel = tolva::WiFiSecurityLevel;
using Kind = tolva::WiFiWarning::Kind;
using Point = FakeNetworkManager::AccessPoint;
using namespace fake_wifi;

// Without a level the place carries no mode of its own, so a test can tell a change of place from
// a change of mode.
ProfileConfig place(std::string name, std::vector<std::string> ssids, std::optional<Level> level = std::nullopt) {
    return {.name = std::move(name), .ssids = std::move(ssids), .securityLevel = level};
}

TEST(PlaceSwitch, TheFirstPlaceThatListsTheNetworkExactlyBecomesActive) {
    PlacesFixture f;
    // The name "home" differs only in case, so Cafe must be passed over. Flat and Office both
    // match, and Office alone carries a mode: if it won, the mode would turn paranoid instead of
    // staying home.
    f.places({place("Cafe", {"home"}), place("Flat", {"Home"}), place("Office", {"Home"}, Level::paranoid)});
    f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    EXPECT_EQ(f.manager->currentSSID(), "Home");
    EXPECT_EQ(f.active(), "Flat") << "\"home\" is another network; the first of the two wins";
    EXPECT_EQ(f.mode(), Level::home) << "a place without a mode leaves it alone";
    EXPECT_EQ(f.manager->currentNetworkAssessment(), tolva::NetworkContext::makeID("Home", "Flat", WiFiLevel::strong));

    f.places({place("Office", {"Home"}, Level::paranoid)});
    // The spy starts after the places are stored, so it counts only what the looks write. The
    // total of one at the end covers both looks: the first brings place and mode in a single
    // change, the second adds nothing.
    QSignalSpy stored(&f.rules, &RuleStore::filterSettingsChanged);
    f.manager->networkDidChange();
    EXPECT_EQ(f.active(), "Office");
    EXPECT_EQ(f.mode(), Level::paranoid) << "a place with a mode brings it";
    f.manager->networkDidChange();
    EXPECT_EQ(stored.count(), 1) << "on the active place's network a look writes nothing";

    // A place picked by hand gives way at the next look, unless an activity session runs.
    f.rules.switchProfile(std::nullopt);
    // The running session holds the switch back, so no place stays active for a whole period
    // although the joined network is listed. Once it ends, the next periodic look brings Office
    // back.
    f.activity = true;
    f.scheduler.advance(0);
    f.manager->start();
    f.scheduler.advance(WiFiProfileManager::lookPeriod);
    EXPECT_EQ(f.active(), std::nullopt);
    f.activity = false;
    f.scheduler.advance(WiFiProfileManager::lookPeriod);
    EXPECT_EQ(f.active(), "Office");

    f.rules.editAppSettings([](AppSettings& settings) { settings.autoSwitchProfiles = false; });
    // The place is cleared again so that a look which still switched would show as Office.
    f.rules.switchProfile(std::nullopt);
    f.scheduler.advance(WiFiProfileManager::lookPeriod);
    EXPECT_EQ(f.active(), std::nullopt) << "switching by Wi-Fi is off";
}

TEST(PlaceSwitch, CoffeeShopArmorRaisesHomeOnceOnJoiningAnInsecureUnknownNetwork) {
    // The row gives the mode before joining, the access point, whether a place lists its name, and
    // the mode expected after. Only home is raised, and only for a network that is open or weak
    // and that no place lists; flags that match no known mode do not count as insecure.
    const struct {
        const char* what;
        Level from;
        Point point;
        bool listed;
        Level to;
    } cases[] = {
        {"open, at home", Level::home, open("Lobby", "02:00:00:00:00:01"), false, Level::coffeeShop},
        {"WPA, at home", Level::home, wpa("Old", "02:00:00:00:00:02"), false, Level::coffeeShop},
        {"WPA3 transition (weak)",
         Level::home,
         {"Both", "02:00:00:00:00:03", privacy, 0, sae | psk | ccmp},
         false,
         Level::coffeeShop},
        {"OWE transition (open)",
         Level::home,
         {"Twin", "02:00:00:00:00:04", 0, 0, oweTransition},
         false,
         Level::coffeeShop},
        {"WPA2", Level::home, wpa2("Safe", "02:00:00:00:00:05"), false, Level::home},
        {"flags of no known mode", Level::home, {"Odd", "02:00:00:00:00:06", privacy, 0, ccmp}, false, Level::home},
        {"a place's network", Level::home, open("Listed", "02:00:00:00:00:07"), true, Level::home},
        {"in another mode", Level::paranoid, open("Lobby", "02:00:00:00:00:08"), false, Level::paranoid},
        {"in agent mode", Level::agent, open("Lobby", "02:00:00:00:00:09"), false, Level::agent},
    };
    for (const auto& [what, from, point, listed, to] : cases) {
        PlacesFixture f;
        // This place has no mode, so a mode that stays home is due to the network being listed and
        // not to the place setting it.
        if (listed) f.places({place("Known", {point.ssid.toStdString()})});
        // The starting mode must be set before the join, because the armour is decided when the
        // network changes.
        f.mode(from);
        f.join("a", point);
        EXPECT_EQ(f.mode(), to) << what;
    }

    // The rest follows one manager through several joins, to show that the raise belongs to the
    // joining and not to being on the network.
    PlacesFixture f;
    f.join("a", open("Lobby", "02:00:00:00:00:01"));
    ASSERT_EQ(f.mode(), Level::coffeeShop);
    f.mode(Level::home);
    f.manager->start();
    f.scheduler.advance(WiFiProfileManager::lookPeriod);
    EXPECT_EQ(f.mode(), Level::home) << "the user's choice stays until the network changes";
    f.leave();
    EXPECT_EQ(f.manager->currentSSID(), std::nullopt);
    EXPECT_EQ(f.mode(), Level::home) << "losing the network armours nothing";
    // Name and BSSID are those of the first join. Leaving in between is enough to make this a new
    // joining, so the mode is raised again.
    f.join("b", open("Lobby", "02:00:00:00:00:01"));
    EXPECT_EQ(f.mode(), Level::coffeeShop);

    f.mode(Level::home);
    f.rules.editAppSettings([](AppSettings& settings) { settings.autoCoffeeShopOnInsecureWifi = false; });
    // A network not joined before is used here, so the unchanged mode can only come from the
    // setting.
    f.join("c", open("Station", "02:00:00:00:00:02"));
    EXPECT_EQ(f.mode(), Level::home) << "the armour is off";
}

TEST(PlaceSwitch, AChangeSignalIsLookedAtWithoutWaitingForTheNextLook) {
    PlacesFixture f;
    f.places({place("Cafe", {"Cafe"})});
    f.manager->start();
    f.scheduler.advance(0);
    EXPECT_TRUE(f.manager->locationAuthorized());
    EXPECT_EQ(f.manager->currentSSID(), std::nullopt);
    // The spy is set up after the first look has run, so it counts only the change made by the
    // join below.
    QSignalSpy ssid(f.manager.get(), &ProfileManager::currentSSIDChanged);
    // This joins on the fake service directly. Nothing after it calls networkDidChange() or
    // advances the clock, so only the change signal can make the manager look.
    f.nm.join(f.wlan, f.nm.addAccessPoint(f.wlan, "a", wpa2("Cafe", "02:00:00:00:00:01")));
    // qWaitFor runs the event loop, which lets the signal arrive, and returns as soon as the name
    // is seen. The 30 seconds are a ceiling and not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.manager->currentSSID() == "Cafe"; }, 30'000));
    EXPECT_EQ(f.active(), "Cafe");
    EXPECT_EQ(ssid.count(), 1);
}

TEST(PlaceSwitch, WithoutNetworkManagerTheWiFiIsUnseenAndTheLookWaitsItsTurn) {
    PlacesWithoutNetworkManager f;
    f.manager.start();
    f.scheduler.advance(0);
    EXPECT_FALSE(f.manager.locationAuthorized());
    EXPECT_EQ(f.manager.currentSSID(), std::nullopt);
    EXPECT_EQ(f.manager.trustSummary(), WifiTrustStatus::needsLocation());
    EXPECT_EQ(f.manager.currentNetworkAssessment(), tolva::NetworkContext::unknown);
    // The look at time 0 found no service. The next work due is a full period away, so a failed
    // look must not schedule an earlier one.
    EXPECT_EQ(f.scheduler.nextDue(), WiFiProfileManager::lookPeriod) << "no retry before the next look";
}

// ---- The Wi-Fi trust check ----

TEST(WiFiTrustCheck, TheFirstSightingIsTrustedAndANewAccessPointWarnsUntilTrusted) {
    PlacesFixture f;
    // The returned access point is kept so that the test can come back to it at the end.
    const auto first = f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt);
    EXPECT_EQ(f.manager->trustSummary(), WifiTrustStatus::ok("Home"));
    EXPECT_EQ(f.saved(), f.manager->trustStore()) << "saved at once";
    EXPECT_EQ(f.sightings("Home"), 1u);

    // Name and security are the same as before and only the BSSID is new, so neither a downgrade
    // nor a twin can explain the warning.
    f.join("b", wpa2("Home", "02:00:00:00:00:02"));
    ASSERT_TRUE(f.manager->wifiWarning());
    EXPECT_EQ(f.manager->wifiWarning()->kind, Kind::newAccessPoint());
    EXPECT_EQ(f.manager->trustSummary().kind(), WifiTrustStatus::Kind::warning);
    f.scheduler.advance(0);
    f.manager->networkDidChange();
    EXPECT_TRUE(f.manager->wifiWarning()) << "the warning stands on the same access point";
    EXPECT_EQ(f.sightings("Home"), 1u) << "a warned access point is not recorded by a look";

    // Trusting does three things at once: it records the access point (one sighting becomes two),
    // clears the warning with one signal, and saves the store.
    QSignalSpy warned(f.manager.get(), &ProfileManager::wifiWarningChanged);
    f.manager->trustCurrentNetwork();
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt);
    EXPECT_EQ(warned.count(), 1);
    EXPECT_EQ(f.sightings("Home"), 2u);
    EXPECT_EQ(f.saved(), f.manager->trustStore());
    f.manager->networkDidChange();
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt);
    f.rejoin(first);
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt) << "both are known now";
}

TEST(WiFiTrustCheck, WeakerSecurityThanRememberedIsADowngrade) {
    PlacesFixture f;
    const auto known = f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    // The access point changes in place, with the same BSSID, so this cannot pass for a new access
    // point. The expected warning holds the level now (weak) before the remembered one (strong).
    f.nm.changeAccessPoint(known, wpa("Home", "02:00:00:00:00:01"));
    f.manager->networkDidChange();
    EXPECT_EQ(f.manager->wifiWarning(), (tolva::WiFiWarning{"Home", "02:00:00:00:00:01", Kind::securityDowngrade(),
                                                            WiFiLevel::weak, WiFiLevel::strong}));

    // Here both reasons apply, since the BSSID is new and the security is weaker than remembered.
    // The downgrade must win over the new access point.
    PlacesFixture g;
    g.join("a", wpa2("Home", "02:00:00:00:00:01"));
    g.join("b", open("Home", "02:00:00:00:00:02"));
    ASSERT_TRUE(g.manager->wifiWarning());
    EXPECT_EQ(g.manager->wifiWarning()->kind, Kind::securityDowngrade()) << "a new, open access point";
    EXPECT_EQ(g.manager->wifiWarning()->previousSecurity, WiFiLevel::strong);
}

TEST(WiFiTrustCheck, AScanRightAfterJoiningFindsATwinWithWeakerSecurity) {
    PlacesFixture f;
    // The twin must be on the air before the join, because the scan runs only when the network
    // changes.
    f.nm.addAccessPoint(f.wlan, "twin", open("Cafe", "02:00:00:00:00:99"));
    f.join("a", wpa2("Cafe", "02:00:00:00:00:01"));
    EXPECT_EQ(f.nm.scannedNames(), std::vector<QByteArray>{"Cafe"});
    // The warning names the twin (:99) and its open security, not the access point joined (:01).
    // The joined level, strong, travels inside the kind, and there is no previous security because
    // nothing was remembered for this name.
    EXPECT_EQ(f.manager->wifiWarning(),
              (tolva::WiFiWarning{"Cafe", "02:00:00:00:00:99", Kind::duplicateBroadcast(WiFiLevel::strong),
                                  WiFiLevel::open, std::nullopt}))
        << "even for a network joined for the first time";
    // A first sighting is normally trusted and recorded; a twin prevents that, so the store stays
    // empty for this name.
    EXPECT_EQ(f.sightings("Cafe"), 0u);
    f.scheduler.advance(0);
    f.manager->networkDidChange();
    EXPECT_EQ(f.nm.scannedNames().size(), 1u) << "scanned only on a change of network";
    EXPECT_TRUE(f.manager->wifiWarning());

    PlacesFixture g;
    g.join("a", wpa2("Cafe", "02:00:00:00:00:01"));
    EXPECT_EQ(g.manager->wifiWarning(), std::nullopt) << "one access point alone";
    EXPECT_EQ(g.sightings("Cafe"), 1u);
}

TEST(WiFiTrustCheck, TheSixthAccessPointOfANetworkPushesOutTheFirstRecorded) {
    PlacesFixture f;
    // The first sighting is recorded without asking. The loop then adds :01 to :05, which makes
    // six for a store that keeps five per network, so :00 drops out when :05 is trusted.
    const auto first = f.join("0", wpa2("Office", "02:00:00:00:00:00"));
    for (int i = 1; i <= 5; ++i) {
        f.join(QString::number(i), wpa2("Office", QStringLiteral("02:00:00:00:00:0%1").arg(i)));
        // Joining a new access point of a known network only warns. Without this call nothing
        // would be recorded and nothing pushed out.
        f.manager->trustCurrentNetwork();
    }
    // Coming back to :00 warns but does not record it, so the count stays at five and :01 stays in
    // front as the oldest.
    f.rejoin(first);
    ASSERT_EQ(f.sightings("Office"), 5u);
    EXPECT_EQ(f.manager->trustStore().networks.at("Office").front().bssid, "02:00:00:00:00:01");
    ASSERT_TRUE(f.manager->wifiWarning()) << "the first one recorded is new again, though seen last";
    EXPECT_EQ(f.manager->wifiWarning()->kind, Kind::newAccessPoint());
}

TEST(WiFiTrustCheck, TheSummaryFollowsTheSwitchTheServiceAndTheNetwork) {
    PlacesFixture f;
    f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    f.join("b", wpa2("Home", "02:00:00:00:00:02"));
    ASSERT_TRUE(f.manager->wifiWarning());

    f.rules.editAppSettings([](AppSettings& settings) { settings.wifiSecurityCheckEnabled = false; });
    // The summary reads the setting when asked, while the warning itself stays until a look clears
    // it.
    EXPECT_EQ(f.manager->trustSummary(), WifiTrustStatus::disabled()) << "at once";
    f.manager->networkDidChange();
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt) << "cleared at the next look";

    f.rules.editAppSettings([](AppSettings& settings) { settings.wifiSecurityCheckEnabled = true; });
    // Access point b was never trusted, so turning the check on again brings its warning back at
    // the next look.
    f.manager->networkDidChange();
    ASSERT_TRUE(f.manager->wifiWarning());
    f.leave();
    EXPECT_EQ(f.manager->wifiWarning(), std::nullopt);
    EXPECT_EQ(f.manager->trustSummary(), WifiTrustStatus::noNetwork());
}

TEST(WiFiTrustCheck, TheFileKeepsDatesSince2001AndABadValueEmptiesTheStore) {
    PlacesFixture f;
    // The name holds UTF-8 letters and quotation marks, so it also shows that both survive being
    // written to JSON and read back.
    f.join("a", wpa2("Caf\xc3\xa9 \"Lumi\xc3\xa8re\"", "02:00:00:00:00:01"));
    std::ifstream in(f.file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The offset is the number of seconds from the start of 1970 to the start of 2001, so
    // 978307260 would be stored as 60. The cast drops any fraction, and the search matches only
    // the beginning of the number, so a fraction in the file does no harm.
    const auto since2001 = std::to_string(static_cast<long long>(f.scheduler.now().secondsSince1970 - 978'307'200));
    EXPECT_NE(text.find("\"firstSeen\":" + since2001), std::string::npos) << text;
    // This makes the manager anew, so its store can only come from the file.
    f.make();
    EXPECT_EQ(f.sightings("Caf\xc3\xa9 \"Lumi\xc3\xa8re\""), 1u) << "read back";

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // new manager reads it. One bad entry empties the whole store, not just its own network.
    std::ofstream(f.file) << R"({"networks":{"Home":[{"bssid":"a","security":7,"firstSeen":1,"lastSeen":2}]}})";
    f.make();
    EXPECT_TRUE(f.manager->trustStore().networks.empty());
}

}  // namespace
}  // namespace sentora
