#pragma once

#include "system/ServiceRegistry.h"

namespace sentora {

// A registry where no service is registered.
class EmptyServiceRegistry final : public ServiceRegistry {
public:
    // ServiceRegistry
    Status status(const std::string&) override { return Status::notFound; }
    void unregister(const std::string&, Completion done) override { done(std::nullopt); }
};

}  // namespace sentora
