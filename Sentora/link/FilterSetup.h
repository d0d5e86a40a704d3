#pragma once

#include <filesystem>

#include "link/LinkExtensionClient.h"

namespace sentora {

// How the running program reaches its filter: the link, the filter's program, and who starts
// the filter.
struct FilterSetup {
    enum class Starter {
        // The service manager, as root, on the machine's flows (the installed program).
        serviceManager,
        // The application itself, as its user, on the simulated source.
        application,
        // Whoever started the application started the filter too (a run from the build): the
        // link connects to it at once.
        caller,
    };

    LinkExtensionClient::Configuration link;
    std::filesystem::path program;
    Starter starter = Starter::serviceManager;
};

}  // namespace sentora
