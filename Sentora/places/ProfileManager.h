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
    // Looks at the current network again, switching to the place that lists it.
    virtual void networkDidChange() = 0;
};

}  // namespace sentora
