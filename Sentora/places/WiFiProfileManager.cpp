/*
 * Follows the joined Wi-Fi network and adapts the rules and the trust warning to it. A timer tick
 * or a service signal starts a look: the Wi-Fi is read in the background, and the answer updates
 * the network state, then the active place, the security mode and last the trust check. After a
 * change of network the trust check first scans for twins and assesses the access point when that
 * scan answers; otherwise it assesses at once. The remembered access points are loaded at
 * construction and saved after each addition. Background callbacks hold the manager weakly,
 * because they may arrive after it is gone.
 */
#include "places/WiFiProfileManager.h"

#include <spdlog/spdlog.h>
#include <QPointer>

#include <algorithm>
#include <system_error>
#include <vector>

#include "AtomicFile.h"
#include "Log.h"
#include "foundation/Unicode.h"
#include "json/JSON.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"
#include "security/SecurityLevel.h"
#include "wifi/WiFiTrust.h"

namespace sentora {
namespace {

std::shared_ptr<spdlog::logger> log() { return tolva::platform::logger("profiles"); }

// The name as text: broadcast bytes that are not UTF-8 are shown mended rather than dropped.
std::optional<std::string> nameOf(const std::optional<WiFiAccessPoint>& joined) {
    // An empty name counts as no network, so a place or a trust record is never looked up under an
    // empty string.
    if (!joined || joined->ssid.empty()) return std::nullopt;
    return tolva::unicode::repairingUTF8(joined->ssid);
}

// The first place that lists `ssid`, compared exactly.
const ProfileConfig* placeListing(const std::vector<ProfileConfig>& places, const std::string& ssid) {
    const auto found = std::ranges::find_if(
        places, [&ssid](const ProfileConfig& place) { return std::ranges::count(place.ssids, ssid) > 0; });
    // The result points into the caller's vector and is good only until that vector changes.
    return found == places.end() ? nullptr : &*found;
}

// Without a file, or when its size or its full content can't be read, the manager starts with an
// empty store. A short read is dropped whole, so half a file is never decoded.
tolva::WiFiTrustStore readTrustStore(const std::optional<std::filesystem::path>& file) {
    if (!file) return {};
    std::error_code error;
    const auto size = std::filesystem::file_size(*file, error);
    if (error) return {};
    std::vector<std::uint8_t> bytes(size);
    if (FILE* stream = std::fopen(file->c_str(), "rb")) {
        const auto read = std::fread(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
        if (read != bytes.size()) return {};
        return tolva::WiFiTrustStore::fromStoredForm(bytes);
    }
    return {};
}

// The scheduler's wall clock, for the times of sightings.
struct SchedulerClock final : tolva::Clock {
    explicit SchedulerClock(const Scheduler& source) : scheduler(source) {}
    tolva::Date now() const override { return scheduler.now(); }
    const Scheduler& scheduler;
};

}  // namespace

// The trust store is read from setup_, not from the moved-from parameter. This relies on setup_
// being declared before trustStore_, since members are initialised in declaration order.
WiFiProfileManager::WiFiProfileManager(Setup setup)
    : setup_(std::move(setup)), trustStore_(readTrustStore(setup_.trustStoreFile)) {
    connect(setup_.wifi.get(), &WiFiService::changed, this, &WiFiProfileManager::networkDidChange);
}

WiFiProfileManager::~WiFiProfileManager() {
    if (loop_) loop_->cancel();
}

void WiFiProfileManager::start() {
    // Starting again replaces the running loop, so there are never two sets of ticks.
    if (loop_) loop_->cancel();
    QPointer<WiFiProfileManager> self(this);
    loop_ = PeriodicLoop::start(setup_.scheduler, 0, lookPeriod, [self] {
        if (self) self->networkDidChange();
    });
}

// Calls during a look fold into one flag: three of them while a read is running lead to a single
// further look, not three.
void WiFiProfileManager::networkDidChange() {
    if (looking_) {
        lookAgain_ = true;
        return;
    }
    looking_ = true;
    QPointer<WiFiProfileManager> self(this);
    // The background part captures its own share of the Wi-Fi service and touches no member, so it
    // can finish even if the manager is destroyed meanwhile. Members are used only in the second
    // function, after the check of self.
    setup_.background->run([wifi = setup_.wifi] { return wifi->read(); },
                           [self](const WiFiReading& reading) {
                               if (!self) return;
                               self->look(reading);
                               // Called after the look, so looking_ is still set while the look
                               // emits its signals; a slot that asks for another look then only
                               // sets the flag instead of nesting one.
                               self->lookFinished();
                           });
}

void WiFiProfileManager::lookFinished() {
    looking_ = false;
    if (!lookAgain_) return;
    // Cleared before the new look starts; left set, it would make every look start another.
    lookAgain_ = false;
    networkDidChange();
}

void WiFiProfileManager::look(const WiFiReading& reading) {
    setLocationAuthorized(reading.serviceRunning);
    auto ssid = nameOf(reading.joined);
    // Compared before currentSSID_ is overwritten. The result gates the steps below that belong to
    // a change of network only.
    const bool changed = ssid != currentSSID_;
    if (changed) {
        setCurrentSSID(ssid);
        log()->info("Wi-Fi network changed");
    }
    // From here on joined_ is set exactly when currentSSID_ is: an access point with an empty name
    // is dropped as well.
    joined_ = ssid ? reading.joined : std::nullopt;
    currentWifiSecurity_ = joined_ ? tolva::joinedSecurityLevel(joined_->security) : tolva::WiFiSecurityLevel::unknown;
    switchPlaceForNetwork();
    // Limited to a change of network, so a mode the user picks afterwards on the same network is
    // not raised again at the next periodic look.
    if (changed) applyCoffeeShopArmor(currentWifiSecurity_);
    checkWifiTrust(reading, changed);
}

// Runs at every look, not just after a change, so a newly listed network or the end of an activity
// takes effect at the next one. When no place lists the network, the active one stays.
void WiFiProfileManager::switchPlaceForNetwork() {
    auto& rules = setup_.rules;
    if (!rules.appSettings().autoSwitchProfiles || !currentSSID_) return;
    // The callback is optional, and calling an empty std::function would throw.
    if (setup_.activityRunning && setup_.activityRunning()) return;
    const auto* place = placeListing(rules.appSettings().profiles, *currentSSID_);
    if (!place || rules.filterSettings().activeProfile == place->name) return;
    // Copied because place points into the application settings, which must not be relied on to
    // stay put during the switch.
    const std::string name = place->name;
    rules.switchProfile(name);
    log()->info("switched to profile {}", name);
}

void WiFiProfileManager::applyCoffeeShopArmor(tolva::WiFiSecurityLevel level) {
    auto& rules = setup_.rules;
    if (!currentSSID_ || !rules.appSettings().autoCoffeeShopOnInsecureWifi) return;
    // A known place's network is never armoured, whether or not the place brings a mode.
    if (placeListing(rules.appSettings().profiles, *currentSSID_)) return;
    const auto upgrade = tolva::coffeeShopUpgrade(rules.filterSettings().securityLevel, level);
    if (!upgrade) return;
    rules.editFilterSettings([&upgrade](tolva::FilterSettings& settings) { settings.securityLevel = *upgrade; });
    log()->info("Coffee Shop Armor: switched to {} on an insecure network", tolva::rawValue(*upgrade));
}

// With the check off or no network, the warning is cleared. A change of network goes through the
// twin scan, and a look without a change assesses directly.
void WiFiProfileManager::checkWifiTrust(const WiFiReading& reading, bool changed) {
    if (!setup_.rules.appSettings().wifiSecurityCheckEnabled) {
        setWifiWarning(std::nullopt);
        return;
    }
    if (!currentSSID_) {
        setWifiWarning(std::nullopt);
        lastAssessed_.reset();
        return;
    }
    if (!reading.hasInterface || !joined_ || !joined_->bssid) return;
    const std::string ssid = *currentSSID_;
    const std::string bssid = *joined_->bssid;
    const auto level = currentWifiSecurity_;
    if (!changed) {
        // The twin scan of the change finishes the check when it answers.
        if (!scanning_) assess(ssid, bssid, level);
        return;
    }
    // The number tells a late answer from the current one. If scan 1 is still running when a
    // change starts scan 2, the answer to 1 fails the comparison with scans_ and leaves scanning_
    // set until 2 answers.
    const unsigned scan = ++scans_;
    scanning_ = true;
    QPointer<WiFiProfileManager> self(this);
    setup_.background->run(
        [wifi = setup_.wifi, device = reading.device, bytes = joined_->ssid, ssid] {
            std::optional<tolva::WiFiWarning> twin;
            const auto found = wifi->scan(device, bytes);
            // A failed scan, or one with fewer than two access points, can't show a twin; the
            // empty result sends the callback on to the ordinary assessment.
            if (!found || found->size() < 2) return twin;
            std::vector<std::pair<std::string, tolva::WiFiSecurityLevel>> heard;
            for (const auto& point : *found) {
                if (!point.bssid) continue;
                heard.emplace_back(*point.bssid, tolva::scannedSecurityLevel(tolva::supportedKinds(point.security)));
            }
            twin = tolva::WiFiTrust::checkDuplicates(ssid, heard);
            return twin;
        },
        [self, scan, ssid, bssid, level](const std::optional<tolva::WiFiWarning>& twin) {
            if (!self || scan != self->scans_) return;
            self->scanning_ = false;
            // The network may have changed while the scan ran; its own look then decides.
            if (self->currentSSID_ != ssid || !self->joined_ || self->joined_->bssid != bssid) return;
            // Read again because the check may have been switched off while the scan ran.
            if (!self->setup_.rules.appSettings().wifiSecurityCheckEnabled) return;
            if (twin) {
                self->setWifiWarning(twin);
                // Recording the pair makes the twin warning last: the next periodic look assesses
                // the same name and access point, finds a warning standing and returns. Without
                // it, that assessment could replace or clear the warning.
                self->lastAssessed_ = std::pair(ssid, bssid);
                return;
            }
            self->assess(ssid, bssid, level);
        });
}

void WiFiProfileManager::assess(const std::string& ssid, const std::string& bssid, tolva::WiFiSecurityLevel level) {
    const auto accessPoint = std::pair(ssid, bssid);
    // A warning stands while the computer stays on the access point it is about.
    if (lastAssessed_ == accessPoint && wifiWarning_) return;
    // Set for both outcomes. Moving to another access point of the same network gives a different
    // pair, so it is evaluated afresh even while a warning stands.
    lastAssessed_ = accessPoint;
    if (auto warning = tolva::WiFiTrust::evaluate(ssid, bssid, level, trustStore_.networks)) {
        // A warned access point is remembered only when the user vouches for it.
        setWifiWarning(std::move(warning));
        return;
    }
    setWifiWarning(std::nullopt);
    trustStore_.remember(ssid, bssid, level, SchedulerClock(setup_.scheduler));
    saveTrustStore();
}

// Vouches for the access point of the last look. Clearing the warning at the end also lets the
// next assessment run again, now against a store that holds this access point.
void WiFiProfileManager::trustCurrentNetwork() {
    if (!currentSSID_ || !joined_ || !joined_->bssid) return;
    trustStore_.remember(*currentSSID_, *joined_->bssid, tolva::joinedSecurityLevel(joined_->security),
                         SchedulerClock(setup_.scheduler));
    saveTrustStore();
    setWifiWarning(std::nullopt);
}

void WiFiProfileManager::saveTrustStore() const {
    if (!setup_.trustStoreFile) return;
    const auto bytes = tolva::JSON::encode(trustStore_);
    // An empty encoding is not written, so the file keeps its earlier content.
    if (bytes.empty()) return;
    std::error_code error;
    // The error is not looked at here, since without the directory the write below fails and is
    // logged. Mode 0600 leaves the file readable and writable by its owner only.
    std::filesystem::create_directories(setup_.trustStoreFile->parent_path(), error);
    // A failed write keeps the store in memory; the next save tries again.
    if (!tolva::platform::AtomicFile::write(*setup_.trustStoreFile, bytes, 0600)) {
        log()->debug("the remembered Wi-Fi access points were not saved");
    }
}

WifiTrustStatus WiFiProfileManager::trustSummary() const {
    return WifiTrustStatus::of(setup_.rules.appSettings().wifiSecurityCheckEnabled, locationAuthorized_, currentSSID_,
                               wifiWarning_);
}

// The place comes from the list that names the network, not from the active profile; the two can
// differ, for instance when automatic switching is off.
tolva::NetworkContext WiFiProfileManager::currentNetworkAssessment() const {
    std::optional<std::string> place;
    if (currentSSID_) {
        if (const auto* listing = placeListing(setup_.rules.appSettings().profiles, *currentSSID_)) {
            place = listing->name;
        }
    }
    return tolva::NetworkContext::makeID(currentSSID_, place, currentWifiSecurity_);
}

void WiFiProfileManager::setCurrentSSID(std::optional<std::string> ssid) {
    // The setters return early on an equal value, so periodic looks that find nothing new emit no
    // signals.
    if (ssid == currentSSID_) return;
    currentSSID_ = std::move(ssid);
    Q_EMIT currentSSIDChanged();
}

void WiFiProfileManager::setLocationAuthorized(bool authorized) {
    if (authorized == locationAuthorized_) return;
    locationAuthorized_ = authorized;
    Q_EMIT locationAuthorizedChanged();
}

void WiFiProfileManager::setWifiWarning(std::optional<tolva::WiFiWarning> warning) {
    if (warning == wifiWarning_) return;
    wifiWarning_ = std::move(warning);
    Q_EMIT wifiWarningChanged();
}

}  // namespace sentora
