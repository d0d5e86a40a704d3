/*
 * Covers what the menu bar shows, from the status with its title and symbol to the traffic counts,
 * the activity bars and the recently blocked hosts, and then the setup guide's progress. The
 * status is worked out first, and both title and symbol are derived from it, so the three cannot
 * be picked separately. The remaining functions take plain numbers or events and depend on no
 * earlier call.
 */
#include <gtest/gtest.h>

#include "wording/MenuBarSummary.h"
#include "wording/SetupProgress.h"

namespace tolva {
namespace {

using MenuBarSummary::Status;

TEST(MenuBarSummary, StatusTitleAndSymbol) {
    struct Case {
        bool firewallOn;
        bool killSwitch;
        SecurityLevel level;
        std::int64_t threats;
        Status status;
        const char* title;
        const char* symbol;
    };
    // The rows fix the precedence: the kill switch wins even with the firewall off, a firewall
    // that is off hides the under-attack level, and that level hides the threat count. A negative
    // count reads like zero.
    const Case cases[] = {
        {false, true, SecurityLevel::home, 0, Status::killSwitch(), "Internet cut (kill switch)", "bolt.shield.fill"},
        {true, true, SecurityLevel::underAttack, 5, Status::killSwitch(), "Internet cut (kill switch)",
         "bolt.shield.fill"},
        {false, false, SecurityLevel::underAttack, 5, Status::observing(), "Observing", "shield.slash"},
        {true, false, SecurityLevel::underAttack, 3, Status::lockdown(), "Lockdown: under-attack mode",
         "exclamationmark.shield.fill"},
        {true, false, SecurityLevel::paranoid, 1, Status::protectedWithBlocks(1), "Protected · 1 threat stopped",
         "checkmark.shield.fill"},
        {true, false, SecurityLevel::home, 2, Status::protectedWithBlocks(2), "Protected · 2 threats stopped",
         "checkmark.shield.fill"},
        {true, false, SecurityLevel::home, 0, Status::protected_(), "Protected", "checkmark.shield.fill"},
        {true, false, SecurityLevel::home, -4, Status::protected_(), "Protected", "checkmark.shield.fill"},
    };
    for (const auto& c : cases) {
        const Status status = MenuBarSummary::status(c.firewallOn, c.killSwitch, c.level, c.threats);
        EXPECT_EQ(status, c.status) << c.title;
        EXPECT_EQ(MenuBarSummary::title(status), c.title);
        EXPECT_EQ(MenuBarSummary::symbol(status), c.symbol);
    }
    // The count is part of the status, so a change from one to two threats compares as a change.
    EXPECT_NE(Status::protectedWithBlocks(1), Status::protectedWithBlocks(2));
}

TEST(MenuBarSummary, CompactCounts) {
    // Units step by 1000, with one decimal below ten and none from there on. Halves round up: 1250
    // is 1.25 and gives 1.3K, and 9950 is 9.95 and gives 10K. The unit is chosen before rounding,
    // which is why 999999 reads 1000K and not 1M. G is the largest unit, so huge values just grow
    // more digits.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {1, "1B"},
        {999, "999B"},
        {1'000, "1K"},
        {1'234, "1.2K"},
        {1'250, "1.3K"},
        {9'949, "9.9K"},
        {9'950, "10K"},
        {12'345, "12K"},
        {999'499, "999K"},
        {999'999, "1000K"},
        {1'000'000, "1M"},
        {1'500'000, "1.5M"},
        {999'999'999, "1000M"},
        {1'000'000'000, "1G"},
        {UINT64_MAX, "18446744074G"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(MenuBarSummary::compactCount(bytes), text) << bytes;
    EXPECT_EQ(MenuBarSummary::trafficText(1'234, 340), "↓1.2K ↑340B");
}

TEST(MenuBarSummary, ActivitySeriesBuckets) {
    using Bars = std::vector<double>;
    // With fewer samples than bars each sample is repeated, here 45 / 3 = 15 times, and divided by
    // the largest, 10, to give 0, 0.5 and 1.
    const std::uint64_t rising[] = {0, 5, 10};
    Bars expected(15, 0.0);
    expected.insert(expected.end(), 15, 0.5);
    expected.insert(expected.end(), 15, 1.0);
    EXPECT_EQ(MenuBarSummary::activitySeries(rising, 45), expected);

    // Seven samples over three bars split at indexes 0, 2 and 4 into {1, 8}, {2, 4} and {0, 3, 2}.
    // Each bar takes its group's maximum, 8, 4 and 3, and is divided by the overall maximum of 8.
    // A sum or mean would give other heights.
    const std::uint64_t series[] = {1, 8, 2, 4, 0, 3, 2};
    EXPECT_EQ(MenuBarSummary::activitySeries(series, 3), (Bars{1.0, 0.5, 3.0 / 8}));
    EXPECT_EQ(MenuBarSummary::activitySeries(series, 1), Bars{1.0});
    // The peak is zero here, so dividing by it has to be avoided or the bars would be NaN.
    const std::uint64_t zeros[] = {0, 0, 0};
    EXPECT_EQ(MenuBarSummary::activitySeries(zeros, 4), Bars(4, 0.0));
    EXPECT_EQ(MenuBarSummary::activitySeries({}, 3), Bars(3, 0.0));
    EXPECT_EQ(MenuBarSummary::activitySeries(rising, 0), Bars{});
    EXPECT_EQ(MenuBarSummary::activitySeries(rising, -1), Bars{});
}

FlowEvent event(FlowEvent::Kind kind, std::string path, std::optional<std::string> host, std::string ip, double at) {
    FlowEvent flow;
    flow.kind = kind;
    flow.app.path = std::move(path);
    flow.remoteHost = std::move(host);
    flow.remoteIP = std::move(ip);
    flow.timestamp = Date{at};
    return flow;
}

TEST(MenuBarSummary, RecentBlockedHostsNewestFirstOnePerAppAndDestination) {
    using Kind = FlowEvent::Kind;
    // Events 1 and 5 share app and host, so the newer one stands for both although their addresses
    // differ. Event 2 survives because its app differs, event 3 was not blocked, and event 4 is
    // kept without a host name.
    const std::vector<FlowEvent> events = {
        event(Kind::blocked, "/a", "x.com", "1.1.1.1", 1), event(Kind::blocked, "/b", "x.com", "1.1.1.1", 2),
        event(Kind::opened, "/a", "y.com", "2.2.2.2", 3),  event(Kind::blocked, "/a", std::nullopt, "3.3.3.3", 4),
        event(Kind::blocked, "/a", "x.com", "9.9.9.9", 5), event(Kind::blocked, "/c", "z.com", "4.4.4.4", 6),
    };
    // Each event has its own timestamp, so the timestamps alone identify which events were taken
    // and in what order.
    const auto times = [](const std::vector<FlowEvent>& taken) {
        std::vector<double> result;
        for (const auto& flow : taken) result.push_back(flow.timestamp.secondsSince1970);
        return result;
    };
    // A limit of zero or below means no limit, not an empty result.
    EXPECT_EQ(times(MenuBarSummary::recentHosts(events, 0)), (std::vector<double>{6, 5, 4, 2}));
    EXPECT_EQ(times(MenuBarSummary::recentHosts(events, -1)), (std::vector<double>{6, 5, 4, 2}));
    EXPECT_EQ(times(MenuBarSummary::recentHosts(events, 2)), (std::vector<double>{6, 5}));
    EXPECT_EQ(times(MenuBarSummary::recentHosts({}, 4)), std::vector<double>{});
}

TEST(SetupProgress, TitlesAndDetails) {
    struct Case {
        std::vector<bool> steps;
        bool complete;
        double fraction;
        const char* title;
        const char* detail;
    };
    // The detail has separate wordings for nothing done, several steps left, one left and all
    // done. An empty list counts as complete with a fraction of 1, which avoids working out 0 / 0.
    const Case cases[] = {
        {{false, false, false},
         false,
         0,
         "0 of 3 steps done",
         "3 quick steps, about a minute. Vigila shows you where to click."},
        {{true, false, false},
         false,
         1.0 / 3,
         "1 of 3 steps done",
         "2 steps left, then Vigila can protect your computer."},
        {{true, false, true},
         false,
         2.0 / 3,
         "2 of 3 steps done",
         "One step left, then Vigila can protect your computer."},
        {{true, true, true}, true, 1, "All set", "Vigila is protecting your computer. You can close this guide."},
        {{}, true, 1, "All set", "Vigila is protecting your computer. You can close this guide."},
    };
    for (const auto& c : cases) {
        const SetupProgress progress = SetupProgress::fromSteps(c.steps);
        EXPECT_EQ(progress.isComplete(), c.complete) << c.title;
        EXPECT_DOUBLE_EQ(progress.fraction(), c.fraction) << c.title;
        EXPECT_EQ(progress.title(), c.title);
        EXPECT_EQ(progress.detail(), c.detail);
    }
    // Only the number done and the total are kept; which step is missing cannot be recovered from
    // the progress.
    EXPECT_EQ(SetupProgress::fromSteps({true, false, true}), (SetupProgress{2, 3}));
}

}  // namespace
}  // namespace tolva
