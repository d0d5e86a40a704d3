/*
 * Checks the table in which a font is chosen for each script and text role. The functions under
 * test take typography settings and return new ones or the rows to show, so there is no window and
 * no shared state. One choice is fed into the next, and the resulting grids are compared by font
 * title. Together the tests cover how a custom map is filled, changed and replaced, what a cell
 * shows for a font it cannot use, and what its menu offers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settingswindow/FontsTable.h"

namespace sentora {
namespace {

using tolva::ScriptGroup;
using tolva::TextRole;
using tolva::TypographySettings;
using Style = TypographySettings::Style;
using Grid = std::vector<std::vector<std::string>>;

// The titles the table shows, a row per script, a column per role.
Grid shown(const TypographySettings& settings) {
    // Indexed by script, then role: grid[0][1] is latin.body and grid[2][0] is arabic.heading.
    Grid grid;
    for (const auto& row : FontsTable::rows(settings)) {
        auto& titles = grid.emplace_back();
        for (const auto& cell : row.cells) titles.push_back(FontsTable::title(cell.current));
    }
    return grid;
}

TypographySettings custom(Style from) {
    // Starts from an empty map, so whatever the custom map holds afterwards was filled in by the
    // switch from the given style.
    return FontsTable::choosingStyle({.style = from, .custom = {}}, Style::custom);
}

TEST(FontsTable, CustomStartsFromTheLookThatWasInForce) {
    EXPECT_EQ(shown(custom(Style::standard)), (Grid{{"System font", "System font", "System font"},
                                                    {"System font", "System font", "System font"},
                                                    {"Almarai", "Almarai", "Almarai"},
                                                    {"System font", "System font", "System font"}}));
    // Here the look differs from cell to cell, so this also catches swapped rows or columns, which
    // the nearly uniform standard look could hide.
    EXPECT_EQ(shown(custom(Style::shield)), (Grid{{"Vigila Stencil", "System font", "Vigila Stencil"},
                                                  {"Russo One", "System font", "Vigila Stencil"},
                                                  {"Vigila Stencil", "Almarai", "Vigila Stencil"},
                                                  {"System font", "System font", "Vigila Stencil"}}));
    EXPECT_EQ(custom(Style::shield).style, Style::custom);
    // Four scripts times three roles: each cell is written down, also those that show the system
    // font, so the custom look does not depend on the style it came from.
    EXPECT_EQ(custom(Style::shield).custom.size(), 12u);
}

TEST(FontsTable, APickChangesOneCellAndCustomFromStandardStartsAgain) {
    const auto picked =
        FontsTable::choosingFont(custom(Style::standard), "rajdhani", TextRole::body, ScriptGroup::latin);
    EXPECT_EQ(shown(picked)[0], (std::vector<std::string>{"System font", "Rajdhani", "System font"}));
    // The Cyrillic row must stay as it was, since the pick was for Latin body text.
    EXPECT_EQ(shown(picked)[1], shown(custom(Style::standard))[1]);
    // Custom again while custom keeps the pick; Standard keeps the map hidden; Custom from
    // Standard replaces it.
    EXPECT_EQ(FontsTable::choosingStyle(picked, Style::custom), picked);
    // Only the style changes here. The map with the Rajdhani pick stays stored, though Standard
    // does not show it.
    const auto standard = FontsTable::choosingStyle(picked, Style::standard);
    EXPECT_EQ(standard.style, Style::standard);
    EXPECT_EQ(standard.custom, picked.custom);
    // Custom is filled again from the style in force, so the earlier Rajdhani pick is gone.
    EXPECT_EQ(FontsTable::choosingStyle(standard, Style::custom), custom(Style::standard));
}

TEST(FontsTable, AStoredFontThatCannotServeItsCellShowsTheFallback) {
    // Three cases: an id that no font has, a known font that is not offered for Latin body text,
    // and a font that fits its cell. The first two fall back to what the standard look shows
    // there, Almarai for Arabic and the system font for Latin, and the third is kept.
    const TypographySettings stored{
        .style = Style::custom,
        .custom = {{"arabic.heading", "no-such-font"}, {"latin.body", "russo-one"}, {"cyrillic.heading", "russo-one"}}};
    const auto grid = shown(stored);
    EXPECT_EQ(grid[2][0], "Almarai");
    EXPECT_EQ(grid[0][1], "System font");
    EXPECT_EQ(grid[1][0], "Russo One");
}

TEST(FontsTable, EachMenuOffersTheFontsOfItsScriptAndRole) {
    // The third column offers the same fonts whatever the script, so its list is shared by the
    // four rows below.
    const std::vector<std::string> latinNumbers{"System font", "Saira Stencil", "Black Ops One", "Rajdhani",
                                                "Russo One",   "Almarai",       "Vigila Stencil"};
    const std::vector<Grid::value_type> expected[] = {
        {{"System font", "Saira Stencil", "Black Ops One", "Rajdhani", "Russo One", "Almarai", "Vigila Stencil",
          "Changa"},
         {"System font", "Rajdhani", "Almarai"},
         latinNumbers},
        {{"System font", "Russo One"}, {"System font"}, latinNumbers},
        {{"System font", "Almarai", "Vigila Stencil", "Changa"}, {"System font", "Almarai"}, latinNumbers},
        {{"System font", "Vigila Stencil", "ZCOOL QingKe HuangYou"}, {"System font"}, latinNumbers},
    };
    const auto rows = FontsTable::rows(TypographySettings::defaultSettings);
    // The loop indexes the four expected rows by r, so a further row would read past them. The
    // assertion stops the test before that.
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<std::string> titles;
            for (const auto& option : rows[r].cells[c].options) titles.push_back(FontsTable::title(option));
            EXPECT_EQ(titles, expected[r][c]) << FontsTable::title(rows[r].script) << " column " << c;
        }
    }
}

}  // namespace
}  // namespace sentora
