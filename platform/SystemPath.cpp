/*
 * Judges a path by its text alone, without touching the disk.
 */
#include "SystemPath.h"

#include <array>
#include <filesystem>
#include <string>

namespace tolva::platform {

bool isSystemPath(std::string_view path) {
    static constexpr std::array<std::string_view, 7> systemFolders = {"/usr/",   "/bin/",   "/sbin/",  "/lib/",
                                                                      "/lib32/", "/lib64/", "/libx32/"};
    const std::string standardized = std::filesystem::path(path).lexically_normal().string();
    // Must come before the loop, where "/usr/" would match it.
    if (standardized.starts_with("/usr/local/")) return false;
    // The closing slash in each prefix keeps "/library/x" from matching "/lib/".
    for (const auto folder : systemFolders) {
        if (standardized.starts_with(folder)) return true;
    }
    return false;
}

}  // namespace tolva::platform
