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
// A few destinations worth a look for the Threats page's snapshots: a program no package vouches
// for talking to a listed name, a phishing page blocked, a Tor exit by address, and tracking data
// sent to a country without equivalent privacy law.
void fillThreatsSample(ConnectionStore& store, tolva::Date now);

}  // namespace sentora
