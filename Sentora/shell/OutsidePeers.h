#pragma once

#include <QDBusConnection>
#include <optional>

#include "ResourceLocator.h"
#include "intel/IntelEndpoints.h"
#include "parental/ShieldListService.h"
#include "updates/UpdateServerConfig.h"

namespace sentora {

// The services outside the application that it downloads from or asks: the public ones, or a
// test run's servers on loopback and its own message bus.
struct OutsidePeers {
    IntelEndpoints intel = IntelEndpoints::standard();
    ShieldListService::AddressOf shieldLists = ShieldListService::publishersAddress;
    // The bus NetworkManager answers on; the system bus when none is given.
    std::optional<QDBusConnection> networkManagerBus;
    // The maker's product server (releases, location databases, page lists) and its keys.
    std::optional<tolva::UpdateServerConfig> productServer = installedProductServer();

    // The product server as the installed resource names it, read once: an edited file takes
    // effect at the next start.
    static const std::optional<tolva::UpdateServerConfig>& installedProductServer() {
        static const auto server =
            tolva::UpdateServerConfig::load(tolva::platform::ResourceLocator::forModule("Sentora"));
        return server;
    }
};

}  // namespace sentora
