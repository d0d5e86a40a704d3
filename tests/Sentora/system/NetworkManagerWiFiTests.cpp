/*
 * Runs the Wi-Fi reader against a fake NetworkManager on a private D-Bus bus. One table of access
 * points feeds both the plain function that turns flags into a security kind and the full read
 * over the bus, so the two must agree. The remaining tests change the fake step by step and look
 * at what a read, a scan or the change signal makes of it, including a missing service, device or
 * network name.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/FakeNetworkManager.h"
#include "support/PrivateBus.h"
#include "system/NetworkManagerSecurity.h"
#include "system/NetworkManagerWiFi.h"

namespace sentora {
namespace {

using Kind = tolva::WiFiSecurityKind;
using Point = FakeNetworkManager::AccessPoint;

// Key management and ciphers as access points announce them.
constexpr uint privacy = 0x1, tkip = 0x4 | 0x40, ccmp = 0x8 | 0x80, psk = 0x100, eap = 0x200, sae = 0x400, owe = 0x800,
               oweTransition = 0x1000, suiteB = 0x2000;

// Each point gives its name, address, general flags, WPA flags and RSN flags, in that order. Where
// the key management bit sits decides the generation: psk in the WPA field alone is WPA, in both
// fields mixed, in the RSN field alone WPA2. Privacy with both fields empty means WEP, while a
// cipher without key management, as in the last row, is unknown.
const struct {
    const char* name;
    Point point;
    Kind kind;
} securityCases[] = {
    {"open", {"Lobby", "02:00:00:00:00:01", 0, 0, 0}, Kind::none},
    {"WEP", {"Attic", "02:00:00:00:00:02", privacy, 0, 0}, Kind::wep},
    {"WPA personal", {"Old", "02:00:00:00:00:03", privacy, psk | tkip, 0}, Kind::wpaPersonal},
    {"WPA/WPA2 personal", {"Mixed", "02:00:00:00:00:04", privacy, psk | tkip, psk | ccmp}, Kind::wpaPersonalMixed},
    {"WPA2 personal", {"Home", "02:00:00:00:00:05", privacy, 0, psk | ccmp}, Kind::wpa2Personal},
    {"WPA3 personal", {"New", "02:00:00:00:00:06", privacy, 0, sae | ccmp}, Kind::wpa3Personal},
    {"WPA3 transition", {"Both", "02:00:00:00:00:07", privacy, 0, sae | psk | ccmp}, Kind::wpa3Transition},
    {"WPA enterprise", {"Corp1", "02:00:00:00:00:08", privacy, eap | tkip, 0}, Kind::wpaEnterprise},
    {"WPA/WPA2 enterprise", {"Corp2", "02:00:00:00:00:09", privacy, eap | tkip, eap | ccmp}, Kind::wpaEnterpriseMixed},
    {"WPA2 enterprise", {"Corp3", "02:00:00:00:00:0a", privacy, 0, eap | ccmp}, Kind::wpa2Enterprise},
    {"WPA3 enterprise 192-bit", {"Corp4", "02:00:00:00:00:0b", privacy, 0, suiteB | ccmp}, Kind::wpa3Enterprise},
    {"OWE", {"Cafe", "02:00:00:00:00:0c", privacy, 0, owe | ccmp}, Kind::owe},
    {"OWE transition", {"Cafe", "02:00:00:00:00:0d", 0, 0, oweTransition}, Kind::oweTransition},
    {"no key management", {"Odd", "02:00:00:00:00:0e", privacy, 0, ccmp}, Kind::unknown},
};

// Needs no bus: the three flag words alone decide the kind.
TEST(NetworkManagerSecurity, FlagsNameTheSecurityKind) {
    for (const auto& [name, point, kind] : securityCases) {
        EXPECT_EQ(securityKind({point.flags, point.wpaFlags, point.rsnFlags}), kind) << name;
    }
}

// The bus is declared first because both others connect to it, and it is therefore destroyed last.
// The fake comes before the reader, so the service is already there when the reader starts.
struct NetworkManagerFixture {
    PrivateBus bus;
    FakeNetworkManager nm{bus.connect()};
    NetworkManagerWiFi wifi{bus.connect()};
};

TEST(NetworkManagerWiFi, ReadsTheJoinedAccessPointsNameAddressAndSecurity) {
    NetworkManagerFixture f;
    // Without the fake's service on the bus, every read below would fail for a reason that has
    // nothing to do with the reader.
    ASSERT_TRUE(f.nm.registered);
    f.nm.addDevice("1", 1);  // wired, not asked further
    const auto wlan = f.nm.addDevice("2");
    // Access points are not removed between rows, so each needs an identifier of its own.
    int index = 0;
    for (const auto& [name, point, kind] : securityCases) {
        // The same device moves from one access point to the next, so a reading that kept anything
        // from the previous row would fail here.
        f.nm.join(wlan, f.nm.addAccessPoint(wlan, QString::number(index++), point));
        const auto reading = f.wifi.read();
        EXPECT_TRUE(reading.serviceRunning);
        EXPECT_TRUE(reading.hasInterface);
        // Has to stop the test, since the lines below dereference joined.
        ASSERT_TRUE(reading.joined) << name;
        EXPECT_EQ(reading.joined->security, kind) << name;
        EXPECT_EQ(reading.joined->ssid, point.ssid.toStdString()) << name;
        EXPECT_EQ(reading.joined->bssid, point.bssid.toStdString()) << name;
        // The device is reported as its D-Bus object path, the same form that scan() takes.
        EXPECT_EQ(reading.device, wlan.toStdString());
    }
    // Names are bytes: one that is not UTF-8 comes as broadcast.
    f.nm.join(wlan, f.nm.addAccessPoint(wlan, "latin", {"Caf\xe9", "", privacy, 0, psk | ccmp}));
    const auto latin = f.wifi.read();
    ASSERT_TRUE(latin.joined);
    EXPECT_EQ(latin.joined->ssid, "Caf\xe9");
    EXPECT_EQ(latin.joined->bssid, std::nullopt) << "no address reported";
}

// The reader is created before any service exists and is kept throughout, so it must notice the
// service, the device and the network as they appear. Each stage adds one thing and checks how far
// the reading gets.
TEST(NetworkManagerWiFi, SaysWhatIsMissing) {
    PrivateBus bus;
    NetworkManagerWiFi wifi(bus.connect());
    EXPECT_EQ(wifi.read(), WiFiReading{}) << "no NetworkManager on the bus";

    FakeNetworkManager nm(bus.connect());
    nm.addDevice("1", 1);
    // Comparing the whole reading also proves that every field not named here keeps its default.
    EXPECT_EQ(wifi.read(), (WiFiReading{.serviceRunning = true})) << "no Wi-Fi device";
    const auto wlan = nm.addDevice("2");
    const auto idle = wifi.read();
    EXPECT_TRUE(idle.hasInterface);
    EXPECT_EQ(idle.joined, std::nullopt) << "a Wi-Fi device on no network";
    nm.join(wlan, nm.addAccessPoint(wlan, "hidden", {"", "02:00:00:00:00:01", privacy, 0, psk | ccmp}));
    EXPECT_EQ(wifi.read().joined, std::nullopt) << "a hidden network has no name";
}

// Only access points with exactly the wanted name are returned, each with its own security: the
// two called "Cafe" differ, one being WPA2 personal and the other open.
TEST(NetworkManagerWiFi, ScansForOneNameAndListsItsAccessPoints) {
    NetworkManagerFixture f;
    const auto wlan = f.nm.addDevice("1");
    f.nm.addAccessPoint(wlan, "a", {"Cafe", "02:00:00:00:00:01", privacy, 0, psk | ccmp});
    f.nm.addAccessPoint(wlan, "b", {"Elsewhere", "02:00:00:00:00:02", 0, 0, 0});
    f.nm.addAccessPoint(wlan, "c", {"Cafe", "02:00:00:00:00:03", 0, 0, 0});
    const std::vector<WiFiAccessPoint> cafe = {{"Cafe", "02:00:00:00:00:01", Kind::wpa2Personal},
                                               {"Cafe", "02:00:00:00:00:03", Kind::none}};
    EXPECT_EQ(f.wifi.scan(wlan.toStdString(), "Cafe"), cafe);
    // The name is passed on in the scan request as well, not just used to filter the results.
    EXPECT_EQ(f.nm.scannedNames(), std::vector<QByteArray>{"Cafe"});
    // Refused as too soon after the last scan: the access points that scan found.
    f.nm.setRefusesScans(true);
    EXPECT_EQ(f.wifi.scan(wlan.toStdString(), "Cafe"), cafe);
    // An unknown device gives no list at all, rather than an empty one.
    EXPECT_EQ(f.wifi.scan("/org/freedesktop/NetworkManager/Devices/9", "Cafe"), std::nullopt) << "no such device";
}

TEST(NetworkManagerWiFi, TellsOfANewAccessPointButNotOfSignalStrength) {
    NetworkManagerFixture f;
    const auto wlan = f.nm.addDevice("1");
    const auto point = f.nm.addAccessPoint(wlan, "a", {"Cafe", "02:00:00:00:00:01", 0, 0, 0});
    QSignalSpy changed(&f.wifi, &WiFiService::changed);
    f.nm.announceStrength(point);
    f.nm.join(wlan, point);
    // The signal arrives only while the event loop runs, which wait() does. It returns at the
    // first signal, so the 30 seconds are a limit for slow machines and not a delay.
    ASSERT_TRUE(changed.wait(30'000));
    // The bus keeps a sender's order: the strength came first, and woke nothing.
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace sentora
