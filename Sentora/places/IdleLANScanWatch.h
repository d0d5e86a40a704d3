#pragma once

#include "places/LANScanWatch.h"

namespace sentora {

// The local-network scan before it is built: it only remembers that it was started.
class IdleLANScanWatch final : public LANScanWatch {
public:
    // LANScanWatch
    bool isRunning() const override { return running_; }
    void loadDevices() override {}
    void startLoop() override { running_ = true; }

private:
    bool running_ = false;
};

}  // namespace sentora
