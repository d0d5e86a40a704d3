#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sentora {

// The system's registry of background services (systemd's unit files).
class ServiceRegistry {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };
    using Completion = std::function<void(std::optional<std::string> error)>;

    virtual ~ServiceRegistry() = default;

    virtual Status status(const std::string& unit) = 0;
    // Stops the service and removes its registration; `done` runs on the GUI thread with the
    // error text, or none on success.
    virtual void unregister(const std::string& unit, Completion done) = 0;
};

}  // namespace sentora
