#pragma once

#include <filesystem>

#include "link/LinkExtensionClient.h"

namespace sentora {

// How the running program reaches its filter: the link, the filter's program, and who starts
// it: the service manager (as root, on the machine's flows), or, with `simulated`, the
// application itself (as its user, on the simulated source).
struct FilterSetup {
    LinkExtensionClient::Configuration link;
    std::filesystem::path program;
    bool simulated = false;
};

}  // namespace sentora
