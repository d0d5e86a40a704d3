#pragma once

#include "places/ProfileManager.h"

namespace sentora {

// Places before they are built: the network is always unknown.
class IdleProfileManager final : public ProfileManager {
public:
    // ProfileManager
    void start() override {}
    tolva::NetworkContext currentNetworkAssessment() const override { return tolva::NetworkContext::unknown; }
    void networkDidChange() override {}
};

}  // namespace sentora
