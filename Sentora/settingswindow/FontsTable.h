#pragma once

#include <string>
#include <vector>

#include "typography/FontOption.h"
#include "typography/TypographySettings.h"

// What the Settings window's fonts section offers and what a pick does to the typography.
namespace sentora::FontsTable {

using Style = tolva::TypographySettings::Style;

// One cell of the custom table: the font in force for a role in a script, and the fonts its
// menu offers, in catalogue order.
struct Cell {
    tolva::TextRole role;
    tolva::FontOption current;
    std::vector<tolva::FontOption> options;
};

// One row: a script and its cells in role order (headings, text, numbers).
struct Row {
    tolva::ScriptGroup script;
    std::vector<Cell> cells;
};

// The rows in script order (Latin, Cyrillic, Arabic, Chinese).
std::vector<Row> rows(const tolva::TypographySettings& settings);

// The settings after picking a style: Standard and Shield keep the custom table as it is;
// Custom starts it again from exactly what the style in force shows, unless already custom.
tolva::TypographySettings choosingStyle(tolva::TypographySettings settings, Style style);
// The settings after picking a font in one cell; only that cell's entry changes.
tolva::TypographySettings choosingFont(tolva::TypographySettings settings, std::string id, tolva::TextRole role,
                                       tolva::ScriptGroup script);

// An option's title in the menus: its name, or "System font" for the system font.
std::string title(const tolva::FontOption& option);
// A row's title ("Latin (most languages)", "Russian & Ukrainian", "Arabic", "Chinese").
std::string title(tolva::ScriptGroup script);

}  // namespace sentora::FontsTable
