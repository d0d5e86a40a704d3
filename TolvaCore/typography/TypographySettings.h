#pragma once

#include <array>
#include <map>
#include <string>

#include "foundation/RawValue.h"
#include "json/JSON.h"
#include "typography/FontOption.h"

namespace tolva {

// The user's choice of display fonts: the standard look (the system font, the Arabic family for
// Arabic), the shield look (the product's stencil for headings and numbers), or a font per script
// and role. Stored as JSON under the user setting "typography".
struct TypographySettings {
    enum class Style { standard, shield, custom };

    Style style = Style::standard;
    // For the custom style: option ids by `customKey` ("arabic.heading"); kept, without effect,
    // under the other styles.
    std::map<std::string, std::string> custom;

    // The standard style with no custom choices.
    static const TypographySettings defaultSettings;

    // The script's raw value, ".", the role's raw value.
    static std::string customKey(ScriptGroup script, TextRole role);

    // The font for a role in a script under this style. A chosen font that is unknown or does not
    // serve the role and script gives way to the script's default (Almarai for Arabic, else the
    // system font).
    const FontOption& font(TextRole role, ScriptGroup script) const;

    // Switches to the custom style starting from exactly what the current style shows: every
    // script and role mapped to its current font. Nothing changes when already custom.
    void makeCustom();
    void resolvedFaces() { makeCustom(); }

    // Chooses a font for one script and role; the style stays, and the id is checked only when a
    // font is asked for.
    void setCustom(std::string id, TextRole role, ScriptGroup script);

    friend bool operator==(const TypographySettings&, const TypographySettings&) = default;
};

template <>
inline constexpr auto enumCases<TypographySettings::Style> = std::to_array<EnumCase<TypographySettings::Style>>({
    {TypographySettings::Style::standard, "standard"},
    {TypographySettings::Style::shield, "shield"},
    {TypographySettings::Style::custom, "custom"},
});

// Read field by field: an unknown style reads as standard and an unreadable custom map as empty,
// so one bad value never discards the rest of the user's choice.
TOLVA_JSON_DECLARE_CODING(TypographySettings);

}  // namespace tolva
