/*
 * Replays clicks on a list of rules and checks which ids end up selected, then which ids a row's
 * menu acts on and which items it offers. RuleSelection keeps the selected ids and an anchor row,
 * and each click is given the ids currently shown, because a shift run is counted in shown order.
 * RuleMenu::target links the two parts: it turns the row whose menu was opened and the selection
 * into the set to delete, which is then passed to remove.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Rule.h"
#include "ruleseditor/RuleMenu.h"
#include "ruleseditor/RuleSelection.h"

namespace sentora {
namespace {

using Click = RuleSelection::Click;

// Seven rows, numbered 1 to 7 as the list shows them.
struct Rows {
    std::vector<tolva::UUID> ids;
    Rows() {
        for (int i = 0; i < 7; ++i) ids.push_back(tolva::UUID::random());
    }
    // Takes row numbers from 1 to 7, not indices; 0 would wrap round to a huge index, and there is
    // no range check.
    const tolva::UUID& operator[](int number) const { return ids[static_cast<std::size_t>(number - 1)]; }
    std::set<tolva::UUID> numbered(std::initializer_list<int> numbers) const {
        std::set<tolva::UUID> set;
        for (int n : numbers) set.insert((*this)[n]);
        return set;
    }
};

TEST(RuleSelection, PlainCtrlAndShiftClicks) {
    const Rows rows;
    struct Step {
        int row;
        Click click;
        std::set<int> selected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A shift click replaces the earlier run and does not add to it: from anchor 3, row 7 gives 3
    // to 7, and row 1 then gives 1 to 3. After ctrl has moved the anchor from 2 to 5, a shift
    // click on 6 gives 5 and 6, and row 2 is dropped.
    const Case cases[] = {
        {"a plain click selects the row alone, a second one clears it",
         {{3, Click::plain, {3}}, {3, Click::plain, {}}}},
        {"a plain click on a row of several makes it the only one",
         {{2, Click::plain, {2}}, {4, Click::toggle, {2, 4}}, {4, Click::plain, {4}}}},
        {"ctrl adds and removes", {{2, Click::toggle, {2}}, {5, Click::toggle, {2, 5}}, {2, Click::toggle, {5}}}},
        {"shift selects the run from the anchor, which stays",
         {{3, Click::plain, {3}}, {7, Click::extend, {3, 4, 5, 6, 7}}, {1, Click::extend, {1, 2, 3}}}},
        {"ctrl moves the anchor", {{2, Click::plain, {2}}, {5, Click::toggle, {2, 5}}, {6, Click::extend, {5, 6}}}},
        {"shift without an anchor is a plain click", {{4, Click::extend, {4}}, {6, Click::extend, {4, 5, 6}}}},
    };
    for (const auto& c : cases) {
        // One selection lives through all steps of a case, since later steps depend on the anchor
        // left by earlier ones, and a new one is made for the next case.
        RuleSelection selection;
        for (const Step& step : c.steps) {
            selection.click(rows[step.row], step.click, rows.ids);
            std::set<tolva::UUID> expected;
            for (int n : step.selected) expected.insert(rows[n]);
            EXPECT_EQ(selection.ids(), expected) << c.name << ", after row " << step.row;
        }
    }
}

TEST(RuleSelection, ShiftAfterTheAnchorWasFilteredOutIsAPlainClick) {
    const Rows rows;
    RuleSelection selection;
    selection.click(rows[2], Click::plain, rows.ids);
    // Row 2, the anchor, is no longer among the shown rows, so no run can be measured from it. The
    // click selects row 6 alone, and the hidden row 2 does not stay selected.
    const std::vector<tolva::UUID> shown = {rows[4], rows[5], rows[6]};
    selection.click(rows[6], Click::extend, shown);
    EXPECT_EQ(selection.ids(), rows.numbered({6}));
    selection.click(rows[4], Click::extend, shown);  // the clicked row is the anchor now
    EXPECT_EQ(selection.ids(), rows.numbered({4, 5, 6}));
}

// What is deleted is fixed when the user asks: other selected rows stay selected.
TEST(RuleSelection, ADeleteRemovesOnlyTheDeletedRows) {
    const Rows rows;
    RuleSelection selection;
    for (int n : {1, 2, 3}) selection.click(rows[n], Click::toggle, rows.ids);
    // Row 1 is not in the selection given here, so the target is row 1 alone and row 5 plays no
    // part. Below, row 2 is in the selection, so the target is the whole selection and nothing is
    // left.
    selection.remove(RuleMenu::target(rows[1], rows.numbered({5})));  // the row's menu, outside the selection
    EXPECT_EQ(selection.ids(), rows.numbered({2, 3}));
    selection.remove(RuleMenu::target(rows[2], selection.ids()));
    EXPECT_TRUE(selection.empty());
}

TEST(RuleMenu, ItemsForOneRuleSeveralAndAGroup) {
    tolva::Rule grouped;
    grouped.id = tolva::UUID::random();
    grouped.group = "Work";
    tolva::Rule plain;
    plain.id = tolva::UUID::random();
    const std::vector<tolva::Rule> rules = {grouped, plain};
    using K = RuleMenu::Item::Kind;

    EXPECT_EQ(RuleMenu::items({plain.id}, rules),
              (std::vector<RuleMenu::Item>{{K::edit, "Edit…", true}, {K::remove, "Delete", true}}));
    // The two group items appear because this rule has a group, and their titles name it; the rule
    // without a group gets just edit and delete.
    EXPECT_EQ(RuleMenu::items({grouped.id}, rules),
              (std::vector<RuleMenu::Item>{{K::edit, "Edit…", true},
                                           {K::enableGroup, "Enable Group \u201CWork\u201D", true},
                                           {K::disableGroup, "Disable Group \u201CWork\u201D", true},
                                           {K::remove, "Delete", true}}));
    const std::set<tolva::UUID> both = {grouped.id, plain.id};
    const auto several = RuleMenu::items(both, rules);
    // With several rules the edit item stays in the menu but is disabled, so the first item keeps
    // its place.
    EXPECT_FALSE(several.front().enabled);
    EXPECT_EQ(several.back().title, "Delete 2 Rules");
    // The group comes from the first id in the set, and a set is ordered by id, not by row. The
    // ids are random, so either rule can be first, and the expected value has to be worked out
    // from the set at run time.
    EXPECT_EQ(RuleMenu::group(both, rules),
              *both.begin() == grouped.id ? std::optional<std::string>("Work") : std::nullopt);
    EXPECT_EQ(RuleMenu::confirmationTitle(1), "Delete this rule?");
    EXPECT_EQ(RuleMenu::confirmationTitle(2), "Delete 2 rules?");
}

}  // namespace
}  // namespace sentora
