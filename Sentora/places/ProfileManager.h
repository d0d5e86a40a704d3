#pragma once

#include "autopilot/NetworkContext.h"

namespace sentora {

// Places by Wi-Fi network and what each brings.
class ProfileManager {
public:
    virtual ~ProfileManager() = default;

    // Starts watching network changes.
    virtual void start() = 0;
    virtual tolva::NetworkContext currentNetworkAssessment() const = 0;
};

}  // namespace sentora
