#pragma once

#include "globe/GeoUpdater.h"

namespace sentora {

// Location-database updates before they are built: a check finds nothing new.
class IdleGeoUpdater final : public GeoUpdater {
public:
    // GeoUpdater
    std::optional<tolva::Date> lastCheck() const override { return std::nullopt; }
    void check(std::function<void()> done) override { done(); }
};

}  // namespace sentora
