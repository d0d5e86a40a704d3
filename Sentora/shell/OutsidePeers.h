#pragma once

#include <QDBusConnection>
#include <optional>

#include "intel/IntelEndpoints.h"
#include "parental/ShieldListService.h"

namespace sentora {

// The services outside the application that it downloads from or asks: the public ones, or a
// test run's servers on loopback and its own message bus.
struct OutsidePeers {
    IntelEndpoints intel = IntelEndpoints::standard();
    ShieldListService::AddressOf shieldLists = ShieldListService::publishersAddress;
    // The bus NetworkManager answers on; the system bus when none is given.
    std::optional<QDBusConnection> networkManagerBus;
};

}  // namespace sentora
