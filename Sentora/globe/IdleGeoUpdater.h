#pragma once

#include "globe/GeoUpdater.h"

namespace sentora {

// Location-database updates before they are built: no product server is set up, so a check
// asks nobody and says so.
class IdleGeoUpdater final : public GeoUpdater {
public:
    using GeoUpdater::GeoUpdater;

    // GeoUpdater
    std::optional<tolva::Date> lastCheck() const override { return std::nullopt; }
    Status status() const override { return status_; }
    void check(std::function<void()> done) override {
        if (status_ != Status::notConfigured()) {
            status_ = Status::notConfigured();
            Q_EMIT statusChanged();
        }
        done();
    }

private:
    Status status_;
};

}  // namespace sentora
