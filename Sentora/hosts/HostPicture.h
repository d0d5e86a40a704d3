#pragma once

#include <QVariantMap>

#include "connections/HostSummary.h"

namespace sentora {

// What the host pictures draw, as a map for QML: `brand`, `domain`, `initials`, `brandColor`
// (none without a brand), `appPath` and `kindColor`, the colour of its kind of traffic.
QVariantMap hostPicture(const HostSummary& host);

}  // namespace sentora
