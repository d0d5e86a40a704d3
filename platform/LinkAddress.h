#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string_view>

#include "LinkError.h"

namespace tolva::platform {

// Where the filter's link socket lives: a root-owned folder, /run/tolva, and in it a file named
// after the filter's service name with ".sock" appended. TOLVA_LINK_DIR names another folder
// (tests, unprivileged runs).
struct LinkAddress {
    static constexpr const char* directoryVariable = "TOLVA_LINK_DIR";
    static constexpr std::string_view defaultDirectory = "/run/tolva";
    // The longest path a Unix socket address holds.
    static constexpr std::size_t maxPathLength = 107;

    // The socket path of `serviceName` in the folder the environment chooses.
    static std::expected<std::filesystem::path, LinkError> forService(std::string_view serviceName);
    // The socket path of `serviceName` in `directory`. The name must be a plain file name of
    // letters, digits, ".", "_" and "-" (so it cannot lead out of the folder), and the whole
    // path must fit a socket address.
    static std::expected<std::filesystem::path, LinkError> forService(std::string_view serviceName,
                                                                      const std::filesystem::path& directory);
};

}  // namespace tolva::platform
