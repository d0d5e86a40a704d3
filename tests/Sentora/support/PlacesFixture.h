/*
 * Drives the real Wi-Fi profile manager against a fake NetworkManager, or against a bus where none
 * answers. A test changes the fake's network and the fixture tells the manager, whose effects are
 * then read from the shared rule store, the manager's trust store or the file it saves. The
 * fixture calls networkDidChange itself after each change.
 */
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "places/WiFiProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/ManualScheduler.h"
#include "support/FakeNetworkManager.h"
#include "support/PrivateBus.h"
#include "system/NetworkManagerWiFi.h"

namespace sentora {

// Access points by their security, in NetworkManager's flags.
namespace fake_wifi {

using Point = FakeNetworkManager::AccessPoint;
// tkip and ccmp each join a pairwise cipher bit with the group bit for the same cipher: ccmp is
// 0x8 | 0x80 = 0x88, so wpa2 below passes psk | ccmp = 0x188.
constexpr uint privacy = 0x1, tkip = 0x4 | 0x40, ccmp = 0x8 | 0x80, psk = 0x100, sae = 0x400, oweTransition = 0x1000;

inline Point open(QByteArray ssid, QString bssid) { return {std::move(ssid), std::move(bssid), 0, 0, 0}; }
// The key and cipher bits go in the last field here but in the one before it for wpa, and that
// position is what tells the two apart. Both set privacy, while open leaves all three fields at 0.
inline Point wpa2(QByteArray ssid, QString bssid) {
    return {std::move(ssid), std::move(bssid), privacy, 0, psk | ccmp};
}
inline Point wpa(QByteArray ssid, QString bssid) { return {std::move(ssid), std::move(bssid), privacy, psk | tkip, 0}; }

}  // namespace fake_wifi

// The places service over a fake NetworkManager on a bus of the test's own, on a manual clock;
// its reads run at once on the test's thread, which the fake answers from its own.
struct PlacesFixture {
    PlacesFixture() {
        folder.setAutoRemove(true);
        make();
    }
    // Can be called again to replace the manager with one on the same rules and trust file, as
    // after a restart. The new manager is built before the old one is destroyed, so both exist for
    // a moment.
    void make() {
        manager = std::make_unique<WiFiProfileManager>(
            WiFiProfileManager::Setup{.rules = rules,
                                      .scheduler = scheduler,
                                      .background = &work,
                                      .wifi = std::make_shared<NetworkManagerWiFi>(bus.connect()),
                                      .trustStoreFile = file,
                                      .activityRunning = [this] { return activity; }});
    }
    // Joins a new access point and looks.
    QString join(const QString& name, FakeNetworkManager::AccessPoint point) {
        const auto path = nm.addAccessPoint(wlan, name, std::move(point));
        rejoin(path);
        return path;
    }
    void rejoin(const QString& path) {
        // The fake has to change first: the manager's reads run at once, so telling it earlier
        // would show it the previous network.
        nm.join(wlan, path);
        manager->networkDidChange();
    }
    void leave() {
        // D-Bus has no null object path, so NetworkManager uses "/" to say that no access point is
        // active.
        nm.join(wlan, "/");
        manager->networkDidChange();
    }
    void places(std::vector<ProfileConfig> places) {
        rules.editAppSettings([&](AppSettings& settings) { settings.profiles = std::move(places); });
    }
    void mode(tolva::SecurityLevel level) {
        rules.editFilterSettings([level](tolva::FilterSettings& settings) { settings.securityLevel = level; });
    }
    tolva::SecurityLevel mode() const { return rules.filterSettings().securityLevel; }
    std::optional<std::string> active() const { return rules.filterSettings().activeProfile; }
    // Counts the entries kept under this network name; a name the store has not met gives 0.
    std::size_t sightings(const std::string& ssid) const {
        const auto& networks = manager->trustStore().networks;
        const auto found = networks.find(ssid);
        return found == networks.end() ? 0 : found->second.size();
    }
    // Reads the file rather than the manager's memory, so it shows what was really written. If the
    // file cannot be opened, fromStoredForm is given an empty span.
    tolva::WiFiTrustStore saved() const {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return tolva::WiFiTrustStore::fromStoredForm(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // Declaration order matters: nm needs bus, wlan needs nm, and file needs folder. The manager
    // comes last, so it is destroyed before everything it was handed.
    PrivateBus bus;
    FakeNetworkManager nm{bus.connect()};
    QString wlan = nm.addDevice("1");
    ManualScheduler scheduler;
    ImmediateWork work;
    RuleStore rules{RuleStore::Opened{}, RuleStore::Machine{}, scheduler, {}};
    QTemporaryDir folder;
    std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "Sentora" / "wifi-trust.json";
    bool activity = false;
    std::unique_ptr<WiFiProfileManager> manager;
};

// The places service on a bus where NetworkManager does not answer (until the test starts a fake
// of it on `bus`), keeping its access points in memory.
struct PlacesWithoutNetworkManager {
    PrivateBus bus;
    ManualScheduler scheduler;
    ImmediateWork work;
    RuleStore rules{RuleStore::Opened{}, RuleStore::Machine{}, scheduler, {}};
    // Declared last because its setup uses the members above, which therefore also outlive it.
    WiFiProfileManager manager{{.rules = rules,
                                .scheduler = scheduler,
                                .background = &work,
                                .wifi = std::make_shared<NetworkManagerWiFi>(bus.connect()),
                                .trustStoreFile = std::nullopt,
                                .activityRunning = {}}};
};

}  // namespace sentora
