#pragma once

#include <optional>

#include "net/NetworkTypes.h"

// How a connection arc on the globe is coloured.
namespace tolva::ArcStyle {

enum class Kind { allowed, partlyBlocked, blocked };

// From the destination's last verdict (none counts as allow) and its count of blocked flows.
Kind kind(std::optional<Action> lastVerdict, int blockedCount);

}  // namespace tolva::ArcStyle
