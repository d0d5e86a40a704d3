#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"
#include "connections/HostKey.h"
#include "geo/ArcStyle.h"
#include "geo/Ortho.h"
#include "globe/GlobeSpace.h"
#include "shields/Brand.h"

namespace sentora {

// The camera and microphone an app has in use while it talks to a destination.
struct CaptureDevices {
    bool camera = false;
    bool microphone = false;

    bool empty() const { return !camera && !microphone; }
    friend bool operator==(const CaptureDevices&, const CaptureDevices&) = default;
};

// One connection drawn on the globe: an arc from home to a destination.
struct GlobeArc {
    HostKey id;
    // From home to the destination; shared with the cache that computed them.
    std::shared_ptr<const ArcPath> points;
    // The kind of traffic's colour, or the surge colour while uploads to the country surge.
    QColor categoryColor;
    tolva::ArcStyle::Kind style = tolva::ArcStyle::Kind::allowed;
    std::uint64_t bytes = 0;  // orders the pins
    tolva::Ortho::Place end;  // the destination, radians
    std::optional<tolva::Brand> brand;
    QImage logo;        // the brand's site logo; null until loaded
    QImage appIcon;     // null when the app has none
    std::string label;  // shown above the selected pin
    std::optional<std::string> country;
    CaptureDevices capture;
};

}  // namespace sentora
