#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where the kit's files are: the folders "Fonts", "Symbols" and "Flags" of the application's
// resources. A folder that is missing leaves texts in the system font, tiles without glyphs
// and flags out; nothing stops.
namespace sentora::KitResources {

std::optional<std::filesystem::path> folder(std::string_view name);

}  // namespace sentora::KitResources
