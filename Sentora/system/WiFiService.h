#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "wifi/WiFiSecurityKind.h"

namespace sentora {

// An access point as the system's Wi-Fi service reports it.
struct WiFiAccessPoint {
    std::string ssid;                  // the name's bytes as broadcast, not always UTF-8
    std::optional<std::string> bssid;  // the hardware address, when the service gives one
    tolva::WiFiSecurityKind security = tolva::WiFiSecurityKind::unknown;
    friend bool operator==(const WiFiAccessPoint&, const WiFiAccessPoint&) = default;
};

// One look at the Wi-Fi: whether the service answered, whether it has a Wi-Fi device, and the
// access point that device has joined.
struct WiFiReading {
    bool serviceRunning = false;
    bool hasInterface = false;
    std::optional<WiFiAccessPoint> joined;
    std::string device;  // the service's name for the device, for a scan
    friend bool operator==(const WiFiReading&, const WiFiReading&) = default;
};

// The system's Wi-Fi service. `read` and `scan` block and may run on any thread; `changed` is
// emitted on the thread the service was made on whenever the joined network may have changed.
class WiFiService : public QObject {
    Q_OBJECT

public:
    // How long a scan may take before it gives what it has.
    static constexpr int scanTimeoutMs = 10'000;

    virtual WiFiReading read() = 0;
    // The access points of `device` answering to `ssid` (bytes) after a scan for that name;
    // nothing when the service could not list them.
    virtual std::optional<std::vector<WiFiAccessPoint>> scan(const std::string& device, const std::string& ssid) = 0;

Q_SIGNALS:
    void changed();
};

}  // namespace sentora
