#pragma once

#include "system/ServiceRegistry.h"

namespace sentora {

// systemd's unit files, through the service manager's interface on the system bus. Without a
// reachable service manager every unit reads as not found.
class SystemdServiceRegistry final : public ServiceRegistry {
public:
    // ServiceRegistry
    Status status(const std::string& unit) override;
    void unregister(const std::string& unit, Completion done) override;
};

}  // namespace sentora
