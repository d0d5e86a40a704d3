/*
 * Compares the world map's plain calculations with tables of literal cases: where the card opens,
 * which header arrangement fits, the hour and darkness at a place, and what the country list
 * shows. The country tests share tallies(), which builds a list from two counts. Only the last
 * test needs a store, which it fills with events through StoreFixture before asking for block
 * targets.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "connections/StoreFixture.h"
#include "worldmap/CountryCounter.h"
#include "worldmap/LocalTime.h"
#include "worldmap/MapLayout.h"

namespace sentora {
namespace {

TEST(MapLayout, TheCardOpensBesideTheTapAndInsideTheFrame) {
    // The card goes 14 to the right of the tap and 40 above it, so (100, 200) gives (114, 160). At
    // (0, 0) the y of -40 is raised to 8, and near the far corner the card is pulled back to stay
    // inside 800 × 600.
    const struct {
        QPointF tap;
        QPointF card;
    } cases[] = {{{790, 590}, {490, 340}}, {{0, 0}, {14, 8}}, {{100, 200}, {114, 160}}};
    for (const auto& c : cases) EXPECT_EQ(MapLayout::cardTopLeft(c.tap, {800, 600}), c.card) << c.tap.x();
}

TEST(MapLayout, TheHeaderTakesTheFirstArrangementThatFits) {
    using MapLayout::Header;
    // One row needs 916, which is 300 + 600 and 16 more; two rows need only the larger width, 600.
    const struct {
        double width;
        Header header;
    } cases[] = {{1000, Header::oneRow},
                 {916, Header::oneRow},
                 {915, Header::twoRows},
                 {600, Header::twoRows},
                 {599, Header::compact}};
    for (const auto& c : cases) EXPECT_EQ(MapLayout::header(c.width, 300, 600), c.header) << c.width;
}

TEST(LocalTime, TheHourComesFromTheLongitudeAndTheNightFromTheSun) {
    // An hour spans 15 degrees and halves round away from zero: 112.5 / 15 = 7.5 gives 8 and
    // -112.5 gives -8, while -111 / 15 = -7.4 gives -7.
    const struct {
        double lon;
        int hours;
    } offsets[] = {{112.5, 8}, {7.5, 1}, {-111, -7}, {-7, 0}, {-112.5, -8}, {180, 12}, {-180, -12}};
    for (const auto& o : offsets) EXPECT_EQ(LocalTime::offsetHours(o.lon), o.hours) << o.lon;

    const tolva::Date noon{1'718'712'000};  // 2024-06-18 12:00 UTC
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LocalTime::at(0, 112.5, noon, english).hour, "8 PM");
    EXPECT_EQ(LocalTime::at(0, -111, noon, english).hour, "5 AM");
    EXPECT_EQ(LocalTime::at(0, 0, noon, QLocale(QLocale::German, QLocale::Germany)).hour, "12");
    // Near the June solstice the sun stands about 23.4 degrees north, and at 12:00 UTC close to
    // longitude 0. The polar case is dark at noon, so the hour alone cannot decide the night.
    EXPECT_FALSE(LocalTime::at(23.4, 0.3, noon, english).night) << "under the sun";
    EXPECT_TRUE(LocalTime::at(-23.4, -179.7, noon, english).night) << "its antipode";
    EXPECT_TRUE(LocalTime::at(-80, 0, noon, english).night) << "polar night in June";
}

// Codes run "AX", "BX", "CX", which stay capital letters up to a count of 26. The first `surging`
// entries get surges of equal size; names are left unset.
std::vector<CountryTally> tallies(int count, int surging) {
    std::vector<CountryTally> made;
    for (int i = 0; i < count; ++i) {
        CountryTally tally;
        tally.code = std::string{static_cast<char>('A' + i), 'X'};
        if (i < surging) tally.surge = tolva::UploadSurge{1000, {}};
        made.push_back(tally);
    }
    return made;
}

TEST(CountryCounter, ShowsFiveOrTwelveRowsAndEverySurgingCountry) {
    // The limit is 5 rows, or 12 when expanded. It shrinks to the number of countries and grows to
    // the number of surging ones, so 20 countries with 14 surging show 14.
    const struct {
        int countries, surging;
        bool expanded;
        std::size_t rows;
    } cases[] = {{0, 0, false, 0},  {5, 0, false, 5},   {6, 0, false, 5}, {6, 0, true, 6},
                 {20, 0, true, 12}, {20, 14, true, 14}, {20, 7, false, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountryCounter::visibleRows(tallies(c.countries, c.surging), c.expanded), c.rows)
            << c.countries << " " << c.surging << " " << c.expanded;
    }
    EXPECT_EQ(CountryCounter::countText(1), "1 country");
    EXPECT_EQ(CountryCounter::countText(7), "7 countries");
    EXPECT_EQ(CountryCounter::countText(0), "");
}

TEST(CountryCounter, TheFocusGoesWhenItsCountryDoes) {
    const auto some = tallies(3, 0);
    EXPECT_EQ(CountryCounter::keptFocus(std::string("BX"), some), std::string("BX"));
    EXPECT_EQ(CountryCounter::keptFocus(std::string("ZZ"), some), std::nullopt);
    EXPECT_EQ(CountryCounter::keptFocus(std::nullopt, some), std::nullopt);
}

TEST(CountryCounter, TheSurgeBannerNamesTheFastestAndCountsTheOthers) {
    // All three surges are equal, so the first country gives the title and the other two are
    // counted.
    auto list = tallies(3, 3);
    list[0].name = "Ireland";
    EXPECT_EQ(CountryCounter::banner(list, "14:02")->title, "Unusual upload to Ireland");
    EXPECT_EQ(CountryCounter::banner(list, "14:02")->detail, "Since 14:02 \u00B7 and 2 more");
    list.resize(1);
    EXPECT_EQ(CountryCounter::banner(list, "14:02")->detail, "Since 14:02 \u00B7 far more than usual");
    EXPECT_FALSE(CountryCounter::banner(tallies(2, 0), "14:02"));
    EXPECT_EQ(CountryCounter::surgeRate({25'000'000, {}}), "\u2191 2.5 MB/s");
}

// A country block covers what is shown there now, but not name look-ups (the resolver's own
// traffic), nor what is already denied, nor other countries' destinations.
TEST(CountryCounter, BlockTargetsLeaveOutNameLookUpsWhatIsDeniedAndOtherCountries) {
    const auto in = [](std::string country) { return tolva::GeoResult{.country = std::move(country)}; };
    StoreFixture fixture({{"192.0.2.1", in("IE")},
                          {"192.0.2.2", in("IE")},
                          {"192.0.2.53", in("IE")},
                          {"192.0.2.54", in("IE")},
                          {"198.51.100.9", in("FR")}});
    // Ports 53 and 853 are the name look-ups. The last event repeats the first one's host and
    // address under another app, which must yield a target of its own.
    fixture.ingest({
        {.host = "a.example", .ip = "192.0.2.1"},
        {.ip = "192.0.2.53", .port = 53},
        {.ip = "192.0.2.54", .port = 853},
        {.kind = tolva::FlowEvent::Kind::blocked,
         .host = "b.example",
         .ip = "192.0.2.2",
         .verdict = tolva::Action::deny},
        {.host = "c.example", .ip = "198.51.100.9"},
        {.app = "wget", .host = "a.example", .ip = "192.0.2.1"},
    });
    CountryTally country;
    country.code = "IE";
    country.name = "Ireland";
    const auto targets = CountryCounter::blockTargets(country, fixture.store);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].key, keyOf("a.example"));
    EXPECT_EQ(targets[1].key, keyOf("a.example", "wget")) << "two apps, two rules";
    EXPECT_EQ(CountryCounter::blockQuestion(targets.size(), "Ireland"), "Block the 2 destinations seen in Ireland?");
}

}  // namespace
}  // namespace sentora
