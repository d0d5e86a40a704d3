#pragma once

#include "connections/ConnectionStore.h"
#include "foundation/Date.h"

namespace sentora {

// Traffic of a few familiar programs over the last weeks, with a live last minute, for the
// Activity page's snapshots.
void fillActivitySample(ConnectionStore& store, tolva::Date now);

}  // namespace sentora
