#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

// What a piece of text is for, which decides the fonts offered for it.
enum class TextRole { heading, body, number };

template <>
inline constexpr auto enumCases<TextRole> = std::to_array<EnumCase<TextRole>>({
    {TextRole::heading, "heading"},
    {TextRole::body, "body"},
    {TextRole::number, "number"},
});

// For text asked for without a role: large and at least medium weight is a heading.
constexpr TextRole inferredTextRole(int weight, double pointSize) {
    return pointSize >= 24 && weight >= 500 ? TextRole::heading : TextRole::body;
}

}  // namespace tolva
