#pragma once

#include <array>
#include <string_view>

#include "foundation/RawValue.h"

namespace tolva {

// The writing system of the interface language, which decides the fonts that can set it.
enum class ScriptGroup { latin, cyrillic, arabic, chinese };

template <>
inline constexpr auto enumCases<ScriptGroup> = std::to_array<EnumCase<ScriptGroup>>({
    {ScriptGroup::latin, "latin"},
    {ScriptGroup::cyrillic, "cyrillic"},
    {ScriptGroup::arabic, "arabic"},
    {ScriptGroup::chinese, "chinese"},
});

// By the code's language alone ("zh-Hans" is chinese, "uk" cyrillic, "sr-Cyrl" latin); exact and
// case-sensitive, latin for anything else.
ScriptGroup scriptGroupForLanguage(std::string_view languageCode);

}  // namespace tolva
