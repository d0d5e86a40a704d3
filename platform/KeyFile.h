#pragma once

#include <functional>
#include <string_view>

namespace tolva::platform {

// Reads a key file of the freedesktop.org formats (desktop entries, Flatpak's .flatpak-info):
// "[Group]" lines, each followed by its "key=value" lines. Keys and values lose the blanks around
// them; comments ("#"), blank lines and lines of another form are skipped. `visit` gets every key
// in file order with the group it stands in (empty before the first group).
void readKeyFile(
    std::string_view text,
    const std::function<void(std::string_view group, std::string_view key, std::string_view value)>& visit);

}  // namespace tolva::platform
