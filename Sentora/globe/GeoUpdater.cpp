/*
 * Asks the resolver afresh at each call and keeps no copy, testing the pointer first because it
 * may be null.
 */
#include "globe/GeoUpdater.h"

#include "geo/MMDBGeoResolver.h"

namespace sentora {

bool GeoUpdater::hasCityDatabase() const { return resolver_ && resolver_->hasCityDatabase(); }

std::optional<double> GeoUpdater::cityBuildEpoch() const {
    return resolver_ ? resolver_->cityBuildEpoch() : std::nullopt;
}

}  // namespace sentora
