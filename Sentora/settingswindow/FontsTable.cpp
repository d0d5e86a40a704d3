/*
 * Works out the fonts table and the effect of a pick as plain functions over `TypographySettings`.
 * They take settings and return rows or a changed copy, so nothing is stored here and the caller
 * must apply the result.
 */
#include "settingswindow/FontsTable.h"

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "typography/FontCatalog.h"

namespace sentora::FontsTable {

std::vector<Row> rows(const tolva::TypographySettings& settings) {
    // The table shows the custom map under the custom style, whatever the style in force.
    auto custom = settings;
    // Only the local copy is switched to custom, so that `font` below is asked under that style;
    // the caller's settings keep theirs.
    custom.style = Style::custom;
    std::vector<Row> rows;
    for (const auto script : tolva::allCases<tolva::ScriptGroup>()) {
        Row row{.script = script, .cells = {}};
        for (const auto role : tolva::allCases<tolva::TextRole>()) {
            row.cells.push_back({.role = role,
                                 .current = custom.font(role, script),
                                 .options = tolva::FontCatalog::options(role, script)});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

tolva::TypographySettings choosingStyle(tolva::TypographySettings settings, Style style) {
    if (style == Style::custom) {
        settings.resolvedFaces();
    } else {
        // Only the style field is assigned here, which is why the custom table is still there when
        // the user comes back to it.
        settings.style = style;
    }
    return settings;
}

tolva::TypographySettings choosingFont(tolva::TypographySettings settings, std::string id, tolva::TextRole role,
                                       tolva::ScriptGroup script) {
    settings.setCustom(std::move(id), role, script);
    return settings;
}

std::string title(const tolva::FontOption& option) {
    // Font menu: the desktop's own font.
    return option.isSystem() ? tolva::localized("System font") : option.name;
}

std::string title(tolva::ScriptGroup script) {
    switch (script) {
        case tolva::ScriptGroup::latin: return tolva::localized("Latin (most languages)");
        case tolva::ScriptGroup::cyrillic: return tolva::localized("Russian & Ukrainian");
        case tolva::ScriptGroup::arabic: return tolva::localized("Arabic");
        case tolva::ScriptGroup::chinese: return tolva::localized("Chinese");
    }
    // Reached only by a value outside the four cases, which gets an empty title.
    return {};
}

}  // namespace sentora::FontsTable
