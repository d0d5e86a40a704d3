#pragma once

#include <optional>
#include <string>

#include "json/JSON.h"
#include "lan/DeviceKind.h"

namespace tolva {

// What is remembered of one device across restarts: the user's name, watch flag and type.
struct WatchedDeviceRecord {
    std::string mac;
    std::optional<std::string> label;
    bool watched = false;
    std::optional<DeviceKind> kind;

    friend bool operator==(const WatchedDeviceRecord&, const WatchedDeviceRecord&) = default;
};

TOLVA_JSON_DECLARE_CODING(WatchedDeviceRecord);

}  // namespace tolva
