/*
 * Turns stored preferences into display rows and checks the quoting, the order, and dates that
 * follow both the time zone and the locale.
 */
#include <gtest/gtest.h>

#include "assistant/PreferenceRows.h"
#include "foundation/Calendar.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

TEST(PreferenceRows, QuoteTheSentenceAndDateTheSummaryInTheListsOrder) {
    const auto calendar = tolva::Calendar::inTimeZone("Europe/Berlin");
    // The lookup can come back empty, and the calendar is dereferenced below.
    ASSERT_TRUE(calendar);
    const tolva::UUID id = tolva::UUID::random();
    // 2026-12-18 23:30 UTC is already the 19th in Berlin.
    const std::vector<tolva::Preference> preferences{
        {id, "never let Zoom connect at night", "Block Zoom connections at night", {}, tolva::Date{1'797'636'600}},
        {tolva::UUID::random(),
         "allow Anthropic",
         "Allow all apps → Anthropic (2 domains)",
         {},
         tolva::Date{1'767'225'600}},
    };
    const auto rows = PreferenceRows::rows(preferences, *calendar, tolva::Locale("en_US"));
    ASSERT_EQ(rows.size(), 2u);
    // At 23:30 UTC Berlin's winter clock, one hour ahead, shows 00:30 on the 19th. A date taken in
    // UTC would read Dec 18.
    EXPECT_EQ(rows[0], (PreferenceRows::Row{id.uuidString(), "\u201Cnever let Zoom connect at night\u201D",
                                            "Block Zoom connections at night \u00B7 Dec 19, 2026"}));
    EXPECT_EQ(rows[1].detail, "Allow all apps → Anthropic (2 domains) \u00B7 Jan 1, 2026");
    // The locale changes the form of the date, while the summary stays as it was stored.
    EXPECT_EQ(PreferenceRows::rows(preferences, *calendar, tolva::Locale("de_DE"))[0].detail,
              "Block Zoom connections at night \u00B7 19. Dez. 2026");
}

}  // namespace
}  // namespace sentora
