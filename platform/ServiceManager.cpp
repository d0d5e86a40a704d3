/*
 * Sends a service's state to systemd as notification messages and reads the watchdog's time-out
 * from it.
 */
#include "ServiceManager.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <string>

namespace tolva::platform::ServiceManager {

// The 0 keeps NOTIFY_SOCKET in the environment, so later notifications still find it.
void notifyReady() { sd_notify(0, "READY=1"); }

void notifyWatchdog() { sd_notify(0, "WATCHDOG=1"); }

void notifyStopping() { sd_notify(0, "STOPPING=1"); }

void notifyStatus(std::string_view status) { sd_notify(0, ("STATUS=" + std::string(status)).c_str()); }

std::optional<double> watchdogTimeout() {
    std::uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) <= 0 || microseconds == 0) return std::nullopt;
    // 30000000 microseconds give 30.0.
    return static_cast<double>(microseconds) / 1e6;
}

}  // namespace tolva::platform::ServiceManager
