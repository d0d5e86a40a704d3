#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "activity/ActivityRows.h"

namespace sentora {
namespace {

// A row per letter: "#x" a section titled x, else a destination keyed by the letter; a "*"
// after it changes the section's count or the destination's summary.
std::vector<ActivityRow> rowsOf(const std::vector<std::string>& names) {
    std::vector<ActivityRow> rows;
    for (std::string name : names) {
        const bool changed = name.ends_with('*');
        if (changed) name.pop_back();
        ActivityRow row;
        if (name.starts_with('#')) {
            row.header = true;
            row.title = QString::fromStdString(name.substr(1));
            row.count = changed ? 2 : 1;
        } else {
            row.key = HostKey{"app", name};
            row.summaryRevision = changed ? 2 : 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// Many rows in one order, then in the reverse one: each would move on its own.
std::vector<std::string> lettered(bool reversed) {
    std::vector<std::string> names;
    for (int index = 0; index < 80; ++index) names.push_back("r" + std::to_string(reversed ? 79 - index : index));
    return names;
}

// The views hear of each change in place, rows moving up or down included; a change that would
// take too many steps resets. The tester checks every signal against the rows.
TEST(ActivityRows, TellsViewsOfChangedMovedInsertedAndRemovedRows) {
    struct Case {
        std::vector<std::string> before, after;
        bool reset;
        int removed, moved, inserted, changed;  // rows each kind of signal names
    };
    const std::vector<Case> cases = {
        {{"#t", "a", "b", "c"}, {"#t", "a", "b*", "c"}, false, 0, 0, 0, 1},
        {{"#t", "a", "b"}, {"#t*", "n", "a", "b"}, false, 0, 0, 1, 1},  // new at the top, count grows
        {{"#t", "a", "b", "c"}, {"#t", "a", "c"}, false, 1, 0, 0, 0},
        {{"#t", "a", "b", "c"}, {"#u", "x", "a", "c*", "y"}, false, 2, 0, 3, 1},
        {{"#t", "a", "b"}, {"#t", "b", "a"}, false, 0, 1, 0, 0},
        // The oldest destinations had new traffic: they go to the top as one run.
        {{"#t", "a", "b", "c", "d"}, {"#t", "c*", "d*", "a", "b"}, false, 0, 2, 0, 2},
        {{"#t", "a", "b", "c", "d"}, {"#t", "n", "d*", "a", "c"}, false, 1, 1, 1, 1},
        {lettered(false), lettered(true), true, 0, 0, 0, 0},
        {{}, {"#t", "a"}, false, 0, 0, 2, 0},
    };
    for (const Case& test : cases) {
        ActivityRows model;
        model.setRows(rowsOf(test.before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const auto rows = [](const QSignalSpy& spy, int first, int last) {
            int count = 0;
            for (const auto& signal : spy) count += signal[last].value<int>() - signal[first].value<int>() + 1;
            return count;
        };
        const auto indexRows = [](const QSignalSpy& spy) {
            int count = 0;
            for (const auto& signal : spy) {
                count += signal[1].value<QModelIndex>().row() - signal[0].value<QModelIndex>().row() + 1;
            }
            return count;
        };

        model.setRows(rowsOf(test.after));
        SCOPED_TRACE(testing::PrintToString(test.after));
        EXPECT_TRUE(model.rows() == rowsOf(test.after));
        EXPECT_EQ(reset.count(), test.reset ? 1 : 0);
        if (test.reset) continue;
        EXPECT_EQ(rows(removed, 1, 2), test.removed);
        EXPECT_EQ(rows(moved, 1, 2), test.moved);
        EXPECT_EQ(rows(inserted, 1, 2), test.inserted);
        EXPECT_EQ(indexRows(changed), test.changed);
    }
}

}  // namespace
}  // namespace sentora
