#pragma once

#include "connections/ConnectionStore.h"
#include "foundation/Date.h"

namespace sentora {

// Traffic of a few familiar programs over the last weeks, with a live last minute, for the
// Activity page's snapshots.
void fillActivitySample(ConnectionStore& store, tolva::Date now);
// Destinations of a few programs around the world, a few blocked, with the last minute of their
// traffic (uploads to one country rising fast at its end), for the World map's snapshots.
void fillGlobeSample(ConnectionStore& store, tolva::Date now);

}  // namespace sentora
