#pragma once

#include <optional>

namespace sentora {

// A yes-or-no key of the desktop's settings (GSettings, as GNOME keeps them), read in this
// process: nothing when the desktop has no such schema or key, or the key is not a boolean.
std::optional<bool> desktopFlag(const char* schema, const char* key);

}  // namespace sentora
