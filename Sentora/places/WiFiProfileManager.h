#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "places/ProfileManager.h"
#include "places/WifiTrustStatus.h"
#include "system/WiFiService.h"
#include "wifi/WiFiTrustStore.h"

namespace sentora {

class BackgroundWork;
class PeriodicLoop;
class RuleStore;
class Scheduler;

// The places service over the system's Wi-Fi: a look every 30 s and at each change the Wi-Fi
// service tells of. A look makes the place that lists the joined network the active one, raises
// Home to Coffee shop when a network no place lists turns out open or weak (only right after a
// change of network), and runs the Wi-Fi trust check. The Wi-Fi is read, and scanned for twins,
// away from the GUI thread; looks never overlap, and one asked for during another runs after it.
class WiFiProfileManager final : public ProfileManager {
    Q_OBJECT

public:
    static constexpr double lookPeriod = 30;

    struct Setup {
        RuleStore& rules;
        Scheduler& scheduler;
        BackgroundWork* background;
        std::shared_ptr<WiFiService> wifi;
        // Where the remembered access points are kept; none keeps them in memory only.
        std::optional<std::filesystem::path> trustStoreFile;
        // Whether an activity session holds the rules: no place switches while one runs.
        std::function<bool()> activityRunning;
    };
    explicit WiFiProfileManager(Setup setup);
    ~WiFiProfileManager() override;

    // ProfileManager
    void start() override;
    tolva::NetworkContext currentNetworkAssessment() const override;
    void networkDidChange() override;
    std::optional<std::string> currentSSID() const override { return currentSSID_; }
    bool locationAuthorized() const override { return locationAuthorized_; }
    tolva::WiFiSecurityLevel currentWifiSecurity() const override { return currentWifiSecurity_; }
    void openLocationSettings() override { networkDidChange(); }
    std::optional<tolva::WiFiWarning> wifiWarning() const override { return wifiWarning_; }
    void trustCurrentNetwork() override;

    WifiTrustStatus trustSummary() const;
    const tolva::WiFiTrustStore& trustStore() const { return trustStore_; }

private:
    void look(const WiFiReading& reading);
    void lookFinished();
    void switchPlaceForNetwork();
    void applyCoffeeShopArmor(tolva::WiFiSecurityLevel level);
    void checkWifiTrust(const WiFiReading& reading, bool changed);
    void assess(const std::string& ssid, const std::string& bssid, tolva::WiFiSecurityLevel level);
    void saveTrustStore() const;
    void setCurrentSSID(std::optional<std::string> ssid);
    void setLocationAuthorized(bool authorized);
    void setWifiWarning(std::optional<tolva::WiFiWarning> warning);

    Setup setup_;
    std::optional<std::string> currentSSID_;
    bool locationAuthorized_ = false;
    std::optional<tolva::WiFiWarning> wifiWarning_;
    tolva::WiFiSecurityLevel currentWifiSecurity_ = tolva::WiFiSecurityLevel::unknown;
    tolva::WiFiTrustStore trustStore_;
    std::optional<std::pair<std::string, std::string>> lastAssessed_;
    // The joined access point of the last look, which the trust action remembers.
    std::optional<WiFiAccessPoint> joined_;
    std::shared_ptr<PeriodicLoop> loop_;
    bool looking_ = false;
    bool lookAgain_ = false;
    // Counts the twin scans started; only the latest one's answer counts.
    unsigned scans_ = 0;
    bool scanning_ = false;
};

}  // namespace sentora
