#pragma once

#include "places/ProfileManager.h"

namespace sentora {

// Places before they are built: the network is always unknown and never looks like a fake.
class IdleProfileManager final : public ProfileManager {
public:
    // ProfileManager
    void start() override {}
    tolva::NetworkContext currentNetworkAssessment() const override { return tolva::NetworkContext::unknown; }
    void networkDidChange() override {}
    std::optional<tolva::WiFiWarning> wifiWarning() const override { return std::nullopt; }
    void trustCurrentNetwork() override {}
};

}  // namespace sentora
