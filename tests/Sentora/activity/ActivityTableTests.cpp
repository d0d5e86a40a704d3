#include <gtest/gtest.h>

#include "Summaries.h"
#include "activity/ActivityColumns.h"
#include "activity/ActivitySort.h"
#include "activity/HostMenu.h"
#include "activity/TableSelection.h"

namespace sentora {
namespace {

using ActivityColumns::Column;
using ActivityColumns::Layout;

const tolva::Locale english{"en_US"};

std::vector<std::string> order(const ActivitySort& sort, const std::vector<HostSummary>& rows) {
    std::vector<const HostSummary*> given;
    for (const HostSummary& row : rows) given.push_back(&row);
    std::vector<std::string> ips;
    for (const HostSummary* row : sort.sorted(given, english)) ips.push_back(row->ip);
    return ips;
}

using IPs = std::vector<std::string>;

TEST(ActivitySort, NewestFirstThenEachClickLeadsWithEarlierKeysBreakingTies) {
    const std::vector<HostSummary> rows = {
        summary({.app = "zoom", .ip = "a", .lastSeen = 10}),
        summary({.app = "Curl", .ip = "b", .lastSeen = 30}),
        summary({.app = "curl", .ip = "c", .lastSeen = 20}),
        summary({.app = "apt", .ip = "d", .lastSeen = 20}),
    };
    ActivitySort sort;
    EXPECT_EQ(order(sort, rows), (IPs{"b", "c", "d", "a"}));
    sort.click(Column::app);  // by app, ignoring case; newest first within one app
    EXPECT_EQ(order(sort, rows), (IPs{"d", "b", "c", "a"}));
    sort.click(Column::app);
    EXPECT_EQ(order(sort, rows), (IPs{"a", "b", "c", "d"}));
    sort.click(Column::heartbeat);  // not sortable: nothing changes
    EXPECT_EQ(sort.keys(), (std::vector<ActivitySort::Key>{{Column::app, false}, {Column::time, false}}));
    sort.click(Column::time);
    EXPECT_EQ(sort.keys(), (std::vector<ActivitySort::Key>{{Column::time, true}, {Column::app, false}}));
    EXPECT_EQ(order(sort, rows), (IPs{"a", "c", "d", "b"}));
}

TEST(ActivitySort, KeysOfPortCountryVerdictAndBytes) {
    struct Case {
        Column column;
        std::vector<HostSummary> rows;
        IPs expected;
    };
    using tolva::NetProto;
    const Case cases[] = {
        {Column::port,
         {summary({.ip = "udp53", .port = 53, .proto = NetProto::udp}), summary({.ip = "tcp443", .port = 443}),
          summary({.ip = "tcp80", .port = 80}), summary({.ip = "any1", .port = 1, .proto = NetProto::any})},
         {"any1", "tcp80", "tcp443", "udp53"}},
        // Rows without a country share one key and keep their order among themselves; the
        // collation puts that key ("~", punctuation) before every country code.
        {Column::country,
         {summary({.ip = "none1"}), summary({.ip = "US", .country = "US"}), summary({.ip = "none2"}),
          summary({.ip = "DE", .country = "DE"})},
         {"none1", "none2", "DE", "US"}},
        {Column::verdict,
         {summary({.ip = "asked"}), summary({.ip = "allowed", .verdict = tolva::Action::allow}),
          summary({.ip = "denied", .verdict = tolva::Action::deny})},
         {"denied", "allowed", "asked"}},
        // Counts beyond the signed range still order by value; digit runs in text by number.
        {Column::in,
         {summary({.ip = "max", .in = UINT64_MAX}), summary({.ip = "small", .in = 9}),
          summary({.ip = "big", .in = 1ull << 63})},
         {"small", "big", "max"}},
        {Column::ip, {summary({.ip = "10.0.0.10"}), summary({.ip = "10.0.0.9"})}, {"10.0.0.9", "10.0.0.10"}},
    };
    for (const Case& c : cases) {
        ActivitySort sort;
        sort.click(c.column);
        EXPECT_EQ(order(sort, c.rows), c.expected) << ActivityColumns::spec(c.column).identifier;
    }
}

TEST(ActivityColumns, SevenOfFourteenShowAtFirst) {
    const Layout layout = Layout::defaults();
    EXPECT_EQ(layout.order.size(), 14u);
    EXPECT_EQ(layout.visible(), (std::vector<Column>{Column::time, Column::app, Column::destination, Column::country,
                                                     Column::verdict, Column::heartbeat, Column::blockedBy}));
    EXPECT_EQ(layout.width(Column::destination), 260);
}

// In a narrow window the open-ended columns narrow in proportion down to their least widths, so
// the verdict stays in view; bounded ones (the time) keep theirs; with room to spare nothing moves.
TEST(ActivityColumns, ShownColumnsNarrowToTheRoomTheyHave) {
    const Layout layout = Layout::defaults();
    double ideal = 0;
    double least = 0;
    for (Column column : layout.visible()) {
        ideal += layout.width(column);
        const auto& spec = ActivityColumns::spec(column);
        least += spec.maxWidth ? layout.width(column) : spec.minWidth;
    }
    const auto sum = [](const std::map<Column, double>& widths) {
        double total = 0;
        for (const auto& [column, width] : widths) total += width;
        return total;
    };
    EXPECT_EQ(layout.fitted(ideal + 100), layout.fitted(1e9)) << "room to spare changes nothing";
    EXPECT_DOUBLE_EQ(sum(layout.fitted(ideal + 100)), ideal);
    const double narrow = (ideal + least) / 2;
    const auto fitted = layout.fitted(narrow);
    EXPECT_NEAR(sum(fitted), narrow, 1e-6);
    for (const auto& [column, width] : fitted) {
        EXPECT_GE(width, ActivityColumns::spec(column).minWidth);
        EXPECT_LE(width, layout.width(column));
    }
    EXPECT_EQ(fitted.at(Column::time), layout.width(Column::time));
    // Below the least widths nothing gets narrower than its least: the table scrolls.
    EXPECT_DOUBLE_EQ(sum(layout.fitted(least / 2)), least);
}

TEST(ActivityColumns, ArrangementSurvivesStorageAndBadStoresGiveNothing) {
    Layout layout = Layout::defaults();
    layout.setShown(Column::country, false);
    layout.setShown(Column::port, true);
    layout.move(Column::port, 0);
    layout.resize(Column::time, 500);  // held to its maximum
    layout.resize(Column::app, 10);    // and to its minimum
    layout.resize(Column::destination, 400);
    EXPECT_EQ(layout.width(Column::time), 90);
    EXPECT_EQ(layout.width(Column::app), 130);

    const auto restored = Layout::decoded(layout.encoded());
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, layout);
    EXPECT_EQ(restored->visible().front(), Column::port);

    for (const char* stored : {"", "{", "[]", R"({"version":2,"columns":[]})", R"({"version":1,"columns":{}})",
                               R"({"version":1,"columns":[{"id":3}]})"}) {
        EXPECT_FALSE(Layout::decoded(stored)) << stored;
    }
    // Unknown columns are dropped; columns the store misses keep their defaults, after the rest.
    const auto partial = Layout::decoded(R"({"version":1,"columns":[{"id":"ip","shown":true},{"id":"gone"}]})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->order.front(), Column::ip);
    EXPECT_EQ(partial->order.size(), 14u);
    EXPECT_EQ(partial->visible().size(), 8u);
}

TEST(TableSelection, PlainToggleAndExtendingClicks) {
    const std::vector<HostKey> rows = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    TableSelection selection;
    using Click = TableSelection::Click;
    using Keys = std::vector<HostKey>;

    selection.click(rows[2], Click::extend, rows);  // nothing to extend from: that row alone
    EXPECT_EQ(selection.inOrder(rows), (Keys{rows[2]}));
    selection.click(rows[0], Click::extend, rows);  // the run between, whichever way
    EXPECT_EQ(selection.inOrder(rows), (Keys{rows[0], rows[1], rows[2]}));
    selection.click(rows[1], Click::toggle, rows);
    EXPECT_EQ(selection.inOrder(rows), (Keys{rows[0], rows[2]}));
    selection.click(rows[3], Click::extend, rows);  // from the toggled row
    EXPECT_EQ(selection.inOrder(rows), (Keys{rows[1], rows[2], rows[3]}));
    selection.click(rows[3], Click::only, rows);
    EXPECT_EQ(selection.inOrder(rows), (Keys{rows[3]}));
    // Rows no longer shown are left out of the order.
    EXPECT_EQ(selection.inOrder(std::span(rows).first(3)), Keys{});
}

TEST(HostMenu, ActsOnTheSelectionOnlyWhenTheClickedRowIsInIt) {
    const std::vector<HostKey> selected = {{"a", "1"}, {"b", "2"}};
    using Keys = std::vector<HostKey>;
    EXPECT_EQ(HostMenu::menuKeys(selected, {"b", "2"}), selected);
    EXPECT_EQ(HostMenu::menuKeys(selected, {"c", "3"}), (Keys{{"c", "3"}}));
    EXPECT_EQ(HostMenu::menuKeys({}, {"c", "3"}), (Keys{{"c", "3"}}));
}

}  // namespace
}  // namespace sentora
