#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "places/ProfileManager.h"

namespace sentora {

class AppModel;

// The places service of still pictures: it shows the Wi-Fi it is given and looks at nothing.
class StillProfileManager final : public ProfileManager {
public:
    // ProfileManager
    void start() override {}
    tolva::NetworkContext currentNetworkAssessment() const override { return tolva::NetworkContext::unknown; }
    void networkDidChange() override {}
    std::optional<std::string> currentSSID() const override { return ssid_; }
    bool locationAuthorized() const override { return seen_; }
    std::optional<tolva::WiFiWarning> wifiWarning() const override { return warning_; }
    void trustCurrentNetwork() override;

    void show(bool seen, std::optional<std::string> ssid, std::optional<tolva::WiFiWarning> warning);

private:
    bool seen_ = false;
    std::optional<std::string> ssid_;
    std::optional<tolva::WiFiWarning> warning_;
};

namespace WiFiSample {

// The café's network, in the state the variant's last part names: "ok", "newAccessPoint",
// "downgrade", "duplicate", "off" (the check switched off), "noService" (no NetworkManager),
// "noNetwork"; "places" adds two places with their networks.
void fill(AppModel& model, std::string_view variant);

}  // namespace WiFiSample
}  // namespace sentora
