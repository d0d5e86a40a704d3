#pragma once

namespace sentora {

// Devices on the local network, scanned once a minute.
class LANScanWatch {
public:
    virtual ~LANScanWatch() = default;

    virtual bool isRunning() const = 0;
    virtual void loadDevices() = 0;
    // Starts the scan loop; it runs until the application ends.
    virtual void startLoop() = 0;
};

}  // namespace sentora
