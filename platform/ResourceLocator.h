#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tolva::platform {

// Finds a module's resource folder ("TolvaCore", "Sentora"). Resources live in
// <prefix>/share/tolva/<module>/; the build tree mirrors that layout next to its bin/ folder,
// so a program finds them beside itself whether installed or just built. The environment
// variable TOLVA_RESOURCE_DIR names another share/tolva folder (tests, relocated installs).
// A module without a folder has no resources; nothing stops.
class ResourceLocator {
public:
    static constexpr const char* overrideVariable = "TOLVA_RESOURCE_DIR";

    // The places the running program looks in, in order.
    static ResourceLocator forModule(std::string_view module);
    explicit ResourceLocator(std::vector<std::filesystem::path> candidates);

    // The first candidate that is a folder, or nothing.
    std::optional<std::filesystem::path> directory() const;
    // The file "<name>.<type>" in the resource folder, when it exists.
    std::optional<std::filesystem::path> resource(std::string_view name, std::string_view type) const;

private:
    std::vector<std::filesystem::path> candidates_;
};

}  // namespace tolva::platform
