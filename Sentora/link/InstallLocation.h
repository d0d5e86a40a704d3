#pragma once

#include <filesystem>
#include <string>

namespace sentora {

// Where an installed application runs from: the install prefix. The filter service is made
// active only for an application started from there, since the service admits that program
// alone.
struct InstallLocation {
    std::filesystem::path prefix;

    // Whether `executable` lies anywhere below the prefix.
    bool contains(const std::filesystem::path& executable) const {
        auto folder = prefix.lexically_normal().string();
        if (!folder.ends_with('/')) folder += '/';
        return executable.lexically_normal().string().starts_with(folder);
    }
};

}  // namespace sentora
