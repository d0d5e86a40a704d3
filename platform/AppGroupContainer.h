#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolva::platform {

// The folder that the application and the filter share (database, shield file, blocked pages).
// The system install makes /var/lib/tolva; TOLVA_GROUP_DIR names another folder (tests, a
// user-level install). Without either there is no shared container and callers fall back to
// the user's own folders.
class AppGroupContainer {
public:
    static constexpr const char* overrideVariable = "TOLVA_GROUP_DIR";
    static constexpr const char* systemFolder = "/var/lib/tolva";

    // The container as the running process sees it (the environment, then the system folder).
    static AppGroupContainer current();
    AppGroupContainer(std::optional<std::filesystem::path> overrideFolder, std::filesystem::path installedFolder);

    // The override when one is set (it need not exist yet), else the system folder when it
    // exists, else nothing.
    std::optional<std::filesystem::path> url() const;

private:
    std::optional<std::filesystem::path> overrideFolder_;
    std::filesystem::path systemFolder_;
};

}  // namespace tolva::platform
