/*
 * Sorts small tables of rule rows and compares the resulting order of names. RuleTableSort holds a
 * list of sort keys: a click puts its column in front, a second click on the same column turns the
 * direction, and earlier keys then decide ties, with the newest rule first as the last resort. Its
 * order method returns positions in the list of row pointers it was given, not the rows
 * themselves. One test uses a single sort on changing sets of rows, because it keeps results from
 * one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruleseditor/RuleTableSort.h"

namespace sentora {
namespace {

using RuleColumns::Column;

// The name is stored both as the host, which the remote column sorts by, and as the note, which
// the tests read back to tell the rows apart.
tolva::RuleRow row(const std::string& name, double created, std::optional<tolva::PortRange> port = std::nullopt,
                   std::int64_t hits = 0, std::optional<tolva::Date> lastUse = std::nullopt, bool quick = false) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = tolva::RemoteMatcher::host(name);
    rule.port = port;
    rule.createdAt = tolva::Date{created};
    rule.note = name;
    rule.setQuick(quick);
    return tolva::RuleRow(rule, hits, lastUse, std::nullopt);
}

std::vector<std::string> names(RuleTableSort& sort, const std::vector<tolva::RuleRow>& rows) {
    std::vector<const tolva::RuleRow*> shown;
    for (const auto& row : rows) shown.push_back(&row);
    std::vector<std::string> result;
    // The positions refer to shown, but they can index rows as well, because shown holds all the
    // rows in the same order.
    for (std::size_t i : sort.order(shown, tolva::Locale("en_US"))) result.push_back(rows[i].noteText);
    return result;
}

TEST(RuleTableSort, NewestFirstThenByTheClickedColumnEachAgainTurningIt) {
    const std::vector<tolva::RuleRow> rows = {
        row("b10.example", 1, tolva::PortRange{443, 443}, 5, tolva::Date{50}),
        row("B9.example", 3, std::nullopt, 5, std::nullopt, true),
        row("a.example", 2, tolva::PortRange{80, 90}, 9, tolva::Date{60}),
    };
    RuleTableSort sort;
    EXPECT_EQ(names(sort, rows), (std::vector<std::string>{"B9.example", "a.example", "b10.example"}));

    struct Case {
        Column column;
        std::vector<std::string> ascending;
    };
    // By remote, "B9" comes before "b10" because 9 is less than 10. By port, 80 to 90 comes before
    // 443. By hits, two rows tie at 5, and the one created at 3 goes before the one created at 1.
    // By quick, ascending puts the one quick row first and leaves the others newest first.
    const Case cases[] = {
        // Case ignored, digit runs by value.
        {Column::remote, {"a.example", "B9.example", "b10.example"}},
        // Any port after every numbered one.
        {Column::port, {"a.example", "b10.example", "B9.example"}},
        // Never used first; ties go to the keys clicked before, then to the newest.
        {Column::lastUsed, {"B9.example", "b10.example", "a.example"}},
        {Column::hits, {"B9.example", "b10.example", "a.example"}},
        {Column::quick, {"B9.example", "a.example", "b10.example"}},
    };
    for (const auto& [column, ascending] : cases) {
        // A new sort for each column, so that ties are not decided by columns clicked in an
        // earlier case.
        RuleTableSort clicked;
        clicked.click(column);
        EXPECT_EQ(names(clicked, rows), ascending) << RuleColumns::Layout::spec(column).identifier;
        EXPECT_EQ(clicked.column(), column);
        clicked.click(column);
        // The second click turns the front key to descending, which is what false stands for. The
        // column must have a sort field, as the optional is used without a check.
        EXPECT_EQ(clicked.keys().front(), (RuleTableSort::Key{*RuleTableSort::fieldOf(column), false}));
    }
}

TEST(RuleTableSort, LaterKeysBreakTiesAndTheOnColumnDoesNotSort) {
    const std::vector<tolva::RuleRow> rows = {row("b.example", 1, std::nullopt, 5),
                                              row("c.example", 2, std::nullopt, 1),
                                              row("a.example", 3, std::nullopt, 5)};
    RuleTableSort sort;
    // Hits is clicked last and so sorts first: 1 comes before the two rows with 5, and those are
    // ordered by the remote key clicked before it.
    sort.click(Column::remote);
    sort.click(Column::hits);
    EXPECT_EQ(names(sort, rows), (std::vector<std::string>{"c.example", "a.example", "b.example"}));
    // The keys are compared as a whole, so a click on this column may neither add a key nor turn
    // the direction of an existing one.
    const auto keys = sort.keys();
    sort.click(Column::on);
    EXPECT_EQ(sort.keys(), keys);
    EXPECT_EQ(RuleTableSort().column(), std::nullopt);  // newest first has no column
}

// What one sort works out is kept for the next: a search that narrows the rows and one that
// widens them again, with a row the earlier sorts never saw, still give the whole order.
TEST(RuleTableSort, KeptPlacesHoldAcrossNarrowerAndWiderRows) {
    const std::vector<tolva::RuleRow> rows = {row("c.example", 1), row("a.example", 2), row("b.example", 3),
                                              row("a.example", 4)};
    RuleTableSort sort;
    sort.click(Column::remote);
    // Here the rows are a selection in any order, so a returned position must be looked up in
    // shown and not in rows. The creation time is added to the name because two rows are both
    // called "a.example".
    const auto only = [&](std::vector<std::size_t> picked) {
        std::vector<const tolva::RuleRow*> shown;
        for (std::size_t i : picked) shown.push_back(&rows[i]);
        std::vector<std::string> result;
        for (std::size_t i : sort.order(shown, tolva::Locale("en_US"))) {
            result.push_back(shown[i]->noteText + "@" +
                             std::to_string(static_cast<int>(shown[i]->created.secondsSince1970)));
        }
        return result;
    };
    EXPECT_EQ(only({0, 2}), (std::vector<std::string>{"b.example@3", "c.example@1"}));
    EXPECT_EQ(only({0, 1, 2, 3}),
              (std::vector<std::string>{"a.example@4", "a.example@2", "b.example@3", "c.example@1"}));
    // The rows are handed over out of their usual order, so kept places must belong to the rows
    // and not to their positions in the input.
    EXPECT_EQ(only({2, 0, 3}), (std::vector<std::string>{"a.example@4", "b.example@3", "c.example@1"}));
    sort.click(Column::remote);
    // Turning the column reverses the names but not the tie: of the two "a.example" rows the
    // newer, 4, still comes before 2. Simply reading the ascending order backwards would get this
    // wrong.
    EXPECT_EQ(only({3, 0, 1}), (std::vector<std::string>{"c.example@1", "a.example@4", "a.example@2"}));
}

}  // namespace
}  // namespace sentora
