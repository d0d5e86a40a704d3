/*
 * Resolves the font for a role and script from the chosen style, and reads and writes that choice
 * as JSON. The style proposes an option id, the catalogue confirms that it exists and serves the
 * request, and otherwise the script's default is used. Custom ids are stored unchecked because
 * that test runs at each lookup.
 */
#include "typography/TypographySettings.h"

#include <cassert>
#include <cstdlib>

#include "json/FieldCoding.h"
#include "typography/FontCatalog.h"

namespace tolva {
namespace {

std::string_view defaultFontID(ScriptGroup script) { return script == ScriptGroup::arabic ? "almarai" : "system"; }

std::string_view shieldFontID(TextRole role, ScriptGroup script) {
    switch (role) {
        // Fits every script, since numbers are tested against latin, which the stencil lists.
        case TextRole::number: return "vigila-stencil";
        case TextRole::body: return defaultFontID(script);
        case TextRole::heading: break;
    }
    switch (script) {
        // The stencil does not list cyrillic, so these headings take a font that does.
        case ScriptGroup::cyrillic: return "russo-one";
        case ScriptGroup::chinese: return "system";
        case ScriptGroup::latin:
        case ScriptGroup::arabic: break;
    }
    return "vigila-stencil";
}

constexpr auto typographyFields =
    JSON::fields<TypographySettings>(JSON::field("style", &TypographySettings::style).orDefaultWhenUnreadable(),
                                     JSON::field("custom", &TypographySettings::custom).orDefaultWhenUnreadable());

}  // namespace

const TypographySettings TypographySettings::defaultSettings{};

std::string TypographySettings::customKey(ScriptGroup script, TextRole role) {
    return std::string(rawValue(script)) + "." + std::string(rawValue(role));
}

const FontOption& TypographySettings::font(TextRole role, ScriptGroup script) const {
    std::string_view candidate = defaultFontID(script);
    switch (style) {
        case Style::standard: break;
        case Style::shield: candidate = shieldFontID(role, script); break;
        case Style::custom:
            if (const auto chosen = custom.find(customKey(script, role)); chosen != custom.end()) {
                candidate = chosen->second;
            }
            break;
    }
    // A custom "changa" for "arabic.body" exists but serves headings only, so the lookup falls
    // through to Almarai.
    if (const FontOption* option = FontCatalog::option(candidate);
        option && FontCatalog::serves(*option, role, script)) {
        return *option;
    }
    const FontOption* fallback = FontCatalog::option(defaultFontID(script));
    assert(fallback && "the catalogue holds every script's default font");
    // Ends the process also where `assert` is compiled out, rather than dereferencing null.
    if (!fallback) std::abort();
    return *fallback;
}

void TypographySettings::makeCustom() {
    if (style == Style::custom) return;
    // Filled apart from `custom` and before `style` changes, because `font` reads both. All twelve
    // script and role pairs get an entry, and choices kept from an earlier custom style are
    // replaced.
    std::map<std::string, std::string> resolved;
    for (const auto script : allCases<ScriptGroup>()) {
        for (const auto role : allCases<TextRole>()) resolved[customKey(script, role)] = font(role, script).id;
    }
    custom = std::move(resolved);
    style = Style::custom;
}

void TypographySettings::setCustom(std::string id, TextRole role, ScriptGroup script) {
    custom[customKey(script, role)] = std::move(id);
}

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::TypographySettings, tolva::typographyFields);
