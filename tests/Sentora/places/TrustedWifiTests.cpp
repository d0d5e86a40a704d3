/*
 * Checks trusted Wi-Fi at three levels: the pure mapping from a status to colours, texts and an
 * action; the state object over a places service and a fake NetworkManager; and the QML chip with
 * its sheet. The state derives its look from the service's status, and act() carries out whatever
 * action that look offers at the moment. Tests therefore bring about a status first, mostly by
 * joining networks, and then act and read the title and colour again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kit/Theme.h"
#include "places/TrustedWifiLook.h"
#include "places/TrustedWifiState.h"
#include "support/PlacesFixture.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using namespace fake_wifi;
using Level = tolva::WiFiSecurityLevel;
using Kind = tolva::WiFiWarning::Kind;
using TrustedWifiLook::Action;
using TrustedWifiLook::Tone;

// The network name has accents and straight quotes of its own, so the expected titles also show
// that it is put between curly quotes unchanged.
tolva::WiFiWarning warned(Kind kind, Level current, std::optional<Level> previous = std::nullopt) {
    return {.ssid = "Caf\u00E9 \"Lumi\u00E8re\"",
            .bssid = "a0:b1:c2:d3:e4:f5",
            .kind = kind,
            .currentSecurity = current,
            .previousSecurity = previous};
}

// A new access point of equal security is amber, while a downgrade or a duplicate broadcast is
// red. The rows without a button text are the ones whose action is none.
TEST(TrustedWifiLook, EachStateHasItsColoursTitleAndOneAction) {
    const struct {
        WifiTrustStatus status;
        Tone chip, circle;
        const char *icon, *title, *button;
        Action action;
    } cases[] = {
        {WifiTrustStatus::ok("Home"), Tone::green, Tone::green, "checkmark.shield", "\u201CHome\u201D looks right", "",
         Action::none},
        {WifiTrustStatus::warning(warned(Kind::newAccessPoint(), Level::strong, Level::strong)), Tone::amber,
         Tone::amber, "wifi",
         "\u201C"
         "Caf\u00E9 \"Lumi\u00E8re\"\u201D has a new access point",
         "OK", Action::trust},
        {WifiTrustStatus::warning(warned(Kind::securityDowngrade(), Level::open, Level::strong)), Tone::red, Tone::red,
         "wifi.exclamationmark",
         "\u201C"
         "Caf\u00E9 \"Lumi\u00E8re\"\u201D looks weaker than usual",
         "This is fine", Action::trust},
        {WifiTrustStatus::warning(warned(Kind::duplicateBroadcast(Level::strong), Level::open)), Tone::red, Tone::red,
         "wifi.exclamationmark",
         "Two devices answer to \u201C"
         "Caf\u00E9 \"Lumi\u00E8re\"\u201D",
         "This is fine", Action::trust},
        {WifiTrustStatus::disabled(), Tone::grey, Tone::grey, "wifi.slash", "Off", "Turn on", Action::turnOn},
        // Without NetworkManager the chip stays grey, but the card asks for attention.
        {WifiTrustStatus::needsLocation(), Tone::grey, Tone::amber, "location.slash", "NetworkManager isn't answering",
         "Check Again", Action::lookAgain},
        {WifiTrustStatus::noNetwork(), Tone::grey, Tone::grey, "wifi.slash", "Not connected", "", Action::none},
    };
    for (const auto& c : cases) {
        const auto look = TrustedWifiLook::look(c.status);
        EXPECT_EQ(look.chip, c.chip) << c.title;
        EXPECT_EQ(look.circle, c.circle) << c.title;
        EXPECT_EQ(look.icon, c.icon) << c.title;
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.button, c.button) << c.title;
        EXPECT_EQ(look.action, c.action) << c.title;
    }
    // The help text is checked apart from the table, for one state that names the network and one
    // that points to the settings.
    EXPECT_EQ(TrustedWifiLook::look(WifiTrustStatus::ok("Home")).help,
              "\u201CHome\u201D looks like the network you trust");
    EXPECT_EQ(TrustedWifiLook::look(WifiTrustStatus::disabled()).help,
              "Off \u2014 turn it on in Settings \u203A Places");
    EXPECT_TRUE(TrustedWifiLook::look(WifiTrustStatus::disabled()).primary) << "\"Turn on\" is the primary action";
}

TEST(TrustedWifiLook, AWarningsLineNamesTheSecurityClasses) {
    EXPECT_EQ(TrustedWifiLook::warningDetail(warned(Kind::securityDowngrade(), Level::open, Level::strong)),
              "It was WPA2/WPA3 before; now it's open (no password). This can be how a fake network gets you to "
              "join it instead \u2014 check with whoever runs it before continuing.");
    // No previous level is given here, so the line falls back to "stronger security" instead of
    // naming a class.
    EXPECT_EQ(TrustedWifiLook::warningDetail(warned(Kind::securityDowngrade(), Level::weak)),
              "It was stronger security before; now it's weak (wep or an old, mixed mode). This can be how a fake "
              "network gets you to join it instead \u2014 check with whoever runs it before continuing.");
    // The kind carries the level of the other broadcast, strong, and the warning's current level
    // is the open one; the line names just the stronger.
    EXPECT_EQ(TrustedWifiLook::warningDetail(warned(Kind::duplicateBroadcast(Level::strong), Level::open)),
              "One is wpa2/wpa3, the other weaker, right now. A real network doesn't normally do that.");
    EXPECT_EQ(TrustedWifiLook::warningDetail(warned(Kind::newAccessPoint(), Level::strong)),
              "Probably just a replaced or added router. Confirm and Vigila will remember it.");
}

// The chip's state over the real places service and a fake NetworkManager.
struct TrustedWifi : PlacesFixture {
    // The manager and the rules belong to the base class, so they exist before the state is given
    // them and outlive it.
    TrustedWifi() {
        state.setProfiles(manager.get());
        state.setRules(&rules);
    }
    TrustedWifiState state;
};

TEST(TrustedWifiState, OkOnANewAccessPointRemembersItAndTurnsTheChipGreen) {
    TrustedWifi f;
    f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    EXPECT_EQ(f.state.chipColor(), theme::success);
    // The same name and security from a second hardware address: a new access point, not a
    // downgrade, so the chip turns amber and the action is to trust it.
    f.join("b", wpa2("Home", "02:00:00:00:00:02"));
    ASSERT_EQ(f.state.look().action, Action::trust);
    EXPECT_EQ(f.state.chipColor(), theme::warning);

    // Created after both joins, so it counts only what act() causes.
    QSignalSpy changed(&f.state, &TrustedWifiState::changed);
    f.state.act();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.state.title(), "\u201CHome\u201D looks right");
    EXPECT_EQ(f.state.chipColor(), theme::success);
    // One sighting for each of the two access points: trusting the second did not replace the
    // first.
    EXPECT_EQ(f.sightings("Home"), 2u);
}

TEST(TrustedWifiState, TurnOnShowsTheJoinedNetworkBeforeAnyCheckRuns) {
    TrustedWifi f;
    // Turned off before the join, so that joining records no sighting; the zero at the end depends
    // on this order.
    f.rules.editAppSettings([](AppSettings& settings) { settings.wifiSecurityCheckEnabled = false; });
    f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    EXPECT_EQ(f.state.title(), "Off");
    EXPECT_EQ(f.state.chipColor(), theme::white(0.55));

    // The action offered while the check is off is to turn it on, so this changes the stored
    // setting as well as the title.
    f.state.act();
    EXPECT_TRUE(f.rules.appSettings().wifiSecurityCheckEnabled);
    EXPECT_EQ(f.state.title(), "\u201CHome\u201D looks right");
    EXPECT_EQ(f.sightings("Home"), 0u) << "nothing was looked at";
}

TEST(TrustedWifiState, CheckAgainFindsNetworkManagerOnceItAnswers) {
    PlacesWithoutNetworkManager f;
    TrustedWifiState state;
    state.setProfiles(&f.manager);
    state.setRules(&f.rules);
    // Makes the service look at the network while no NetworkManager is on the bus, which leads to
    // the state that offers to look again.
    f.manager.networkDidChange();
    EXPECT_EQ(state.look().action, Action::lookAgain);

    // Connects to the same bus the service uses, and has a device joined to a network before act()
    // looks again.
    FakeNetworkManager nm{f.bus.connect()};
    const auto wlan = nm.addDevice("1");
    nm.join(wlan, nm.addAccessPoint(wlan, "a", wpa2("Home", "02:00:00:00:00:01")));
    state.act();
    EXPECT_EQ(state.title(), "\u201CHome\u201D looks right");
}

// The chip opens the sheet; its card's button leaves it open on the new state, and Return closes it.
TEST(TrustedWifiSheet, ItsButtonActsInPlaceAndReturnClosesIt) {
    // The second join leaves a new access point warning, so the card opens with an "OK" button to
    // press.
    PlacesFixture f;
    f.join("a", wpa2("Home", "02:00:00:00:00:01"));
    f.join("b", wpa2("Home", "02:00:00:00:00:02"));
    // The services are passed as plain QObject pointers, which QML properties can take. The scene
    // is declared after the fixture and so is destroyed before the services it uses.
    testing::QmlScene scene("TrustedWifiButton { objectName: 'chip'; profiles: placesService; rules: ruleStore }",
                            {{"placesService", QVariant::fromValue(static_cast<QObject*>(f.manager.get()))},
                             {"ruleStore", QVariant::fromValue(static_cast<QObject*>(&f.rules))}});
    ASSERT_TRUE(scene.ready());
    scene.click("chip");
    auto* done = scene.item("doneButton");
    ASSERT_NE(done, nullptr);
    // Being visible is not enough: the button also needs a height, which shows that the sheet has
    // been laid out, before anything in it is clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->isVisible() && done->height() > 0; }, testing::ceilingMs));
    EXPECT_EQ(scene.read("cardButton", "text"), "OK");
    scene.click("cardButton");
    EXPECT_EQ(scene.read("cardTitle", "text"), "\u201CHome\u201D looks right");
    // The network is now trusted, a state with no action, so the card has no button to show.
    EXPECT_FALSE(scene.read("cardButton", "visible").toBool());
    EXPECT_TRUE(done->isVisible()) << "the sheet stays open";

    QTest::keyClick(&scene.window(), Qt::Key_Return);
    // Closing is waited for, as the sheet may take a moment to disappear after the key press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !done->isVisible(); }, testing::ceilingMs));
}

}  // namespace
}  // namespace sentora
