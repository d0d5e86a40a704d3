#pragma once

#include <optional>
#include <string_view>

namespace tolva::platform {

// The service manager's notification protocol for a service of Type=notify: readiness, the
// watchdog's keep-alive, stopping and a status line. Without a service manager (no
// NOTIFY_SOCKET in the environment) every call does nothing.
namespace ServiceManager {

void notifyReady();
void notifyWatchdog();
void notifyStopping();
void notifyStatus(std::string_view status);

// The watchdog's time-out in seconds when the service manager watches this process
// (WATCHDOG_USEC, and WATCHDOG_PID naming this process when it is set); nothing otherwise.
std::optional<double> watchdogTimeout();

}  // namespace ServiceManager

}  // namespace tolva::platform
