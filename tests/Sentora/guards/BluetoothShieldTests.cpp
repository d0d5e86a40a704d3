/*
 * Checks how Bluetooth visibility is read over D-Bus and how it is shown. The first two tests run
 * a watch on a private bus, one with a fake BlueZ whose adapters change step by step and one
 * without BlueZ; they are skipped where dbus-daemon cannot start. The other two need no bus: one
 * goes through a table of visibility and network pairs, the other feeds samples to a watch that a
 * shield state listens to and records the settings commands it launches.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <set>

#include "guards/BluetoothShield.h"
#include "guards/BluetoothVisibility.h"
#include "support/FakeBlueZ.h"
#include "support/PrivateBus.h"

namespace sentora {
namespace {

using Visibility = tolva::AirDropVisibility;
using Network = tolva::WiFiSecurityLevel;
using Tone = BluetoothShield::Tone;

// Each answer of the fake arrives as BlueZ's would; a wait that long means it never came.
bool settlesAt(BluetoothVisibility& watch, Visibility wanted) {
    // The visibility is compared before each wait, so a value that has already arrived passes at
    // once and other values on the way are tolerated. The ten seconds start again with each
    // signal.
    QSignalSpy changed(&watch, &BluetoothVisibility::visibilityChanged);
    while (watch.visibility() != wanted) {
        if (!changed.wait(10'000)) return false;
    }
    return true;
}

TEST(BluetoothVisibility, FollowsBlueZsAdaptersThroughItsSignals) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
    FakeBlueZ bluez(bus.connect());
    ASSERT_TRUE(bluez.registered);
    BluetoothVisibility watch(bus.connect());
    watch.start();

    // A BlueZ without adapters (paired devices listed all the same) says nothing about visibility.
    QSignalSpy anyChange(&watch, &BluetoothVisibility::visibilityChanged);
    // A call from the watch shows that it has asked; the 100 ms after it give the reply time to be
    // handled. Unknown is the expected value, so there is no change to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bluez.calls() > 0; }, 10'000));
    QTest::qWait(100);
    EXPECT_EQ(watch.visibility(), Visibility::unknown);

    // The first flag is whether the adapter is switched on, the second whether it can be
    // discovered: true, true gives everyone, and true, false gives off.
    bluez.addAdapter("hci0", true, true);
    EXPECT_TRUE(settlesAt(watch, Visibility::everyone));
    bluez.setAdapter("hci0", true, false);
    EXPECT_TRUE(settlesAt(watch, Visibility::off));
    // Discoverable but switched off: nobody can find it.
    bluez.setAdapter("hci0", false, true);
    // The value is off before and after, so settlesAt would return at once; a fixed wait gives a
    // wrong change time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(watch.visibility(), Visibility::off);
    // A second adapter that can be found makes the computer visible.
    bluez.addAdapter("hci1", true, true);
    EXPECT_TRUE(settlesAt(watch, Visibility::everyone));
    // hci0 is still there, switched off, so the value falls back to off. It becomes unknown only
    // when the last adapter goes.
    bluez.removeAdapter("hci1");
    EXPECT_TRUE(settlesAt(watch, Visibility::off));
    bluez.removeAdapter("hci0");
    EXPECT_TRUE(settlesAt(watch, Visibility::unknown));
}

TEST(BluetoothVisibility, WithoutBlueZItIsUnknown) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
    BluetoothVisibility watch(bus.connect());
    QSignalSpy changed(&watch, &BluetoothVisibility::visibilityChanged);
    watch.start();
    QTest::qWait(300);
    EXPECT_EQ(watch.visibility(), Visibility::unknown);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(BluetoothShield, EachStateHasItsColourAndWords) {
    struct Case {
        Visibility visibility;
        Network network;
        Tone tone;
        const char* icon;
        const char* title;
        const char* help;
    };
    // Among the rows for everyone, open and weak networks give amber, strong and unknown ones
    // green: an unknown network raises no warning. With an unknown visibility the tone is muted,
    // not green, though the icon is the same shield.
    const Case cases[] = {
        {Visibility::everyone, Network::open, Tone::amber, "shareplay", "Visible to everyone, here",
         "This computer is visible over Bluetooth to everyone nearby, on a network that isn't clearly trusted"},
        {Visibility::everyone, Network::weak, Tone::amber, "shareplay", "Visible to everyone, here",
         "This computer is visible over Bluetooth to everyone nearby, on a network that isn't clearly trusted"},
        {Visibility::everyone, Network::strong, Tone::green, "checkmark.shield", "Visible to everyone",
         "This computer is visible over Bluetooth to everyone nearby"},
        {Visibility::everyone, Network::unknown, Tone::green, "checkmark.shield", "Visible to everyone",
         "This computer is visible over Bluetooth to everyone nearby"},
        {Visibility::contactsOnly, Network::open, Tone::green, "checkmark.shield", "Visible to paired devices only",
         "This computer is visible over Bluetooth to its paired devices only"},
        {Visibility::off, Network::open, Tone::green, "checkmark.shield", "Bluetooth visibility is off",
         "Bluetooth visibility is off"},
        {Visibility::unknown, Network::open, Tone::muted, "checkmark.shield", "Unknown",
         "Couldn't read the Bluetooth visibility"},
    };
    for (const auto& c : cases) {
        const auto look = BluetoothShield::look(c.visibility, c.network);
        const auto name = "case " + std::to_string(&c - cases);
        EXPECT_EQ(look.tone, c.tone) << name;
        EXPECT_EQ(look.icon, c.icon) << name;
        EXPECT_EQ(look.title, c.title) << name;
        EXPECT_EQ(look.help, c.help) << name;
    }
}

TEST(BluetoothShield, TheSheetFollowsTheVisibilityAndOpensTheDesktopsSettingsWhereThereAreAny) {
    BluetoothVisibility watch(QDBusConnection(QStringLiteral("none")));
    BluetoothShieldState shield;
    std::vector<std::vector<std::string>> launched;
    std::set<std::string> installed = {"blueman-manager"};
    // Both functions capture by reference, so each later change to installed shows in the next
    // lookup.
    shield.setDesktop(
        [&](const std::string& name) -> std::optional<std::string> {
            if (!installed.contains(name)) return std::nullopt;
            return "/usr/bin/" + name;
        },
        [&](const std::vector<std::string>& command) {
            launched.push_back(command);
            return true;
        });
    shield.setBluetooth(&watch);
    EXPECT_EQ(shield.title(), "Unknown");

    QSignalSpy changed(&shield, &BluetoothShieldState::lookChanged);
    watch.showSample(Visibility::everyone, Network::open);
    // Visibility and network come in one sample and must cause one signal, not one each.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shield.color(), QColor(251, 191, 36));
    watch.showSample(Visibility::off);
    EXPECT_EQ(shield.title(), "Bluetooth visibility is off");
    EXPECT_EQ(shield.color(), QColor(52, 211, 153));

    ASSERT_TRUE(shield.canOpenSettings());
    shield.openSettings();
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"/usr/bin/blueman-manager"}}));
    // The desktop's own settings come before a separate manager, with the page of Bluetooth.
    installed.insert("gnome-control-center");
    shield.openSettings();
    EXPECT_EQ(launched.back(), (std::vector<std::string>{"/usr/bin/gnome-control-center", "bluetooth"}));
    installed.clear();
    EXPECT_FALSE(shield.canOpenSettings());
    shield.openSettings();
    // Still the two launches from before: with no tool installed, openSettings starts nothing.
    EXPECT_EQ(launched.size(), 2u);
}

}  // namespace
}  // namespace sentora
