/*
 * Checks how a risk report is summed up from its factors, how level names are read and shown, and
 * how the statistics kept per app judge a destination as new or a country as unusual. The report
 * tests list their factors by hand. The statistics come from rows where host counts and times
 * matter, and are filled in directly where just the country shares do.
 */
#include <gtest/gtest.h>

#include "risk/AppHostStats.h"
#include "risk/RiskReport.h"

namespace tolva {
namespace {

using Factor = RiskReport::Factor;

TEST(RiskReport, TopReasonsAndHeadlineUseTheFactorsThatRaiseTheRisk) {
    // Four of the five factors raise the risk, but the list stops after three: D with 0.2 is cut,
    // and E with -1.4 does not qualify.
    const RiskReport many{
        80,
        RiskReport::Level::high,
        {{"a", "A", 1.6, {}}, {"b", "B", 0.7, {}}, {"c", "C", 0.4, {}}, {"d", "D", 0.2, {}}, {"e", "E", -1.4, {}}}};
    EXPECT_EQ(many.topReasons(), "A · B · C");
    // Z at exactly 0 does not raise the risk and is left out, so a single name stands without a
    // separator.
    const RiskReport one{10, RiskReport::Level::low, {{"b", "B", 0.7, {}}, {"z", "Z", 0, {}}, {"e", "E", -1.4, {}}}};
    EXPECT_EQ(one.topReasons(), "B");
    const RiskReport none{1, RiskReport::Level::low, {{"e", "E", -1.4, {}}}};
    EXPECT_EQ(none.topReasons(), "");

    EXPECT_EQ(RiskReport::headline(RiskReport::Level::low, {{"z", "Z", 0, {}}, {"e", "E", -1.4, {}}}), "Looks normal");
    // First and Second tie at 0.7, and the earlier one gives the headline. In the next case the
    // larger 0.9 wins although it comes second.
    EXPECT_EQ(RiskReport::headline(RiskReport::Level::high,
                                   {{"x", "First", 0.7, {}}, {"y", "Second", 0.7, {}}, {"w", "Less", 0.2, {}}}),
              "First");
    EXPECT_EQ(RiskReport::headline(RiskReport::Level::high, {{"w", "Less", 0.2, {}}, {"x", "More", 0.9, {}}}), "More");
}

TEST(RiskReport, LevelsParseExactly) {
    EXPECT_EQ(fromRawValue<RiskReport::Level>("critical"), RiskReport::Level::critical);
    EXPECT_FALSE(fromRawValue<RiskReport::Level>("Critical"));
    EXPECT_EQ(title(RiskReport::Level::elevated), "Slightly unusual");
}

TEST(AppHostStats, NoveltyNeedsFourDestinationsAndFiveMinutes) {
    const Date start{1'700'000'000};
    std::vector<AppHostStats::Row> rows;
    for (int i = 0; i < 3; ++i) rows.push_back({"app", "FR", start.addingSeconds(i)});
    const auto three = AppHostStats::build(rows).at("app");
    EXPECT_FALSE(three.isNewDestination(start.addingSeconds(100'000)));

    rows.push_back({"app", std::nullopt, start.addingSeconds(-10)});
    rows.push_back({"other", "US", start});
    const auto stats = AppHostStats::build(rows);
    const auto& four = stats.at("app");
    EXPECT_EQ(four.hostCount, 4);
    EXPECT_EQ(four.countryTotal, 3);  // the row without a country counts only as a host
    EXPECT_EQ(four.earliest, start.addingSeconds(-10));
    // Time runs from the earliest row, at -10. Second 290 is exactly 300 seconds later and still
    // too early; second 291 makes 301.
    EXPECT_FALSE(four.isNewDestination(start.addingSeconds(290)));
    EXPECT_TRUE(four.isNewDestination(start.addingSeconds(291)));
    EXPECT_EQ(stats.at("other").hostCount, 1);
    EXPECT_EQ(AppHostStats().earliest, Date::distantFuture());
}

TEST(AppHostStats, CountriesBelowFivePercentAreUnusualOnceTenAreKnown) {
    const auto statsWith = [](int total, int brazil) {
        AppHostStats stats;
        stats.countryTotal = total;
        stats.countryCounts = {{"FR", total - brazil}};
        if (brazil > 0) stats.countryCounts["BR"] = brazil;
        return stats;
    };
    // BR has no share at all here, but 9 are too few to judge by. One in 20 is exactly 0.05 and
    // still usual, while 1 in 21 is about 0.048 and falls below the limit.
    EXPECT_FALSE(statsWith(9, 0).isUnusualCountry("BR"));
    EXPECT_FALSE(statsWith(20, 1).isUnusualCountry("BR"));
    EXPECT_TRUE(statsWith(21, 1).isUnusualCountry("BR"));
    EXPECT_TRUE(statsWith(10, 0).isUnusualCountry("JP"));
    EXPECT_FALSE(statsWith(21, 1).isUnusualCountry(std::nullopt));

    EXPECT_DOUBLE_EQ(statsWith(20, 1).countryShare("BR"), 0.05);
    // A missing country gets the full share, in line with its not being unusual above. Statistics
    // without countries give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(statsWith(20, 1).countryShare(std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(AppHostStats().countryShare("BR"), 0.0);
}

}  // namespace
}  // namespace tolva
