/*
 * Defines the device types and the text paired with each of them.
 */
#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

// What type of device shares the local network.
enum class DeviceKind {
    desktop,
    laptop,
    phone,
    tablet,
    tv,
    speaker,
    printer,
    router,
    camera,
    smartHome,
    console,
    board,
    // What DeviceClassifier::classify returns when neither the host name nor the maker matches.
    unknown
};

// This list is kept by hand beside the enum, so a new kind needs an entry here as well.
template <>
inline constexpr auto enumCases<DeviceKind> = std::to_array<EnumCase<DeviceKind>>({
    {DeviceKind::desktop, "desktop"},
    {DeviceKind::laptop, "laptop"},
    {DeviceKind::phone, "phone"},
    {DeviceKind::tablet, "tablet"},
    {DeviceKind::tv, "tv"},
    {DeviceKind::speaker, "speaker"},
    {DeviceKind::printer, "printer"},
    {DeviceKind::router, "router"},
    {DeviceKind::camera, "camera"},
    {DeviceKind::smartHome, "smartHome"},
    {DeviceKind::console, "console"},
    {DeviceKind::board, "board"},
    {DeviceKind::unknown, "unknown"},
});

}  // namespace tolva
