#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

// The kind of traffic a destination carries, as the host categorizer assigns it.
enum class Category { auth, app, calls, content, telemetry, unknown };

template <>
inline constexpr auto enumCases<Category> = std::to_array<EnumCase<Category>>({
    {Category::auth, "auth"},
    {Category::app, "app"},
    {Category::calls, "calls"},
    {Category::content, "content"},
    {Category::telemetry, "telemetry"},
    {Category::unknown, "unknown"},
});

}  // namespace tolva
