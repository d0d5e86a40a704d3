#pragma once

#include <functional>
#include <optional>
#include "foundation/Date.h"

namespace sentora {

// Downloads newer location databases and installs them in the resolver.
class GeoUpdater {
public:
    virtual ~GeoUpdater() = default;

    virtual std::optional<tolva::Date> lastCheck() const = 0;
    // Fetches, verifies and installs changed databases; records the check time.
    virtual void check(std::function<void()> done) = 0;

    // Called after new databases were installed in the resolver.
    std::function<void()> onSwap;
};

}  // namespace sentora
