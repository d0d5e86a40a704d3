/*
 * Checks the sentences of the settings page and the arithmetic of its deadline stepper as plain
 * function calls, with no model or window behind them. Each table row pairs an input with its
 * exact expected result. Where wording depends on the language or the time, the test passes in the
 * locale and the current moment, so those results do not follow the machine's own settings or
 * clock.
 */
#include <gtest/gtest.h>

#include "settingswindow/PromptDeadlineStepper.h"
#include "settingswindow/SettingsTexts.h"

namespace sentora {
namespace {

using Status = GeoUpdater::Status;
const tolva::Locale english("en_US");

TEST(SettingsTexts, MonthLabelsNameTheMonthAndLeaveAnythingElseAsItIs) {
    struct Case {
        const char* text;
        const char* locale;
        const char* label;
    };
    // A label needs a four-digit year, a dash and a month from 01 to 12; "2025-3", "2025-13" and
    // "2025-00" each miss that and come back untouched.
    for (const auto& c :
         {Case{"2025-03", "en_US", "March 2025"}, Case{"2024-12", "en", "December 2024"},
          Case{"2025-03", "de", "März 2025"}, Case{"2025-3", "en", "2025-3"}, Case{"2025-13", "en", "2025-13"},
          Case{"2025-00", "en", "2025-00"}, Case{"25-03-01", "en", "25-03-01"}, Case{"2025/03", "en", "2025/03"},
          Case{"March", "en", "March"}, Case{"", "en", ""}}) {
        EXPECT_EQ(SettingsTexts::monthLabel(c.text, tolva::Locale(c.locale)), c.label) << c.text << " in " << c.locale;
    }
}

TEST(SettingsTexts, TheDeadlineInWholeSecondsAndWhatTheFilterHolds) {
    EXPECT_EQ(SettingsTexts::deadlineDetail(60), "60 seconds");
    // The fraction is cut off, not rounded: 45.9 would otherwise read 46.
    EXPECT_EQ(SettingsTexts::deadlineDetail(45.9), "45 seconds");
    EXPECT_EQ(SettingsTexts::deadlineLabel(60), "Wait for my answer: 60 s");
    EXPECT_EQ(SettingsTexts::deadlineHeldNote(60), "");
    // The limit itself still gives no note; 80 is above it, so the note names the 70 seconds
    // really waited.
    EXPECT_EQ(SettingsTexts::deadlineHeldNote(tolva::FilterSettings::longestPromptDeadline), "");
    EXPECT_EQ(SettingsTexts::deadlineHeldNote(80),
              "A new connection can be held for at most 70 seconds, so Vigila waits 70 seconds for your answer.");
}

TEST(PromptDeadlineStepper, StepsByTenWithinTenSecondsAndTenMinutes) {
    using namespace PromptDeadlineStepper;
    struct Case {
        double from;
        double up;
        double down;
        bool canUp;
        bool canDown;
    };
    // Results are clamped to 10 and 600, also from a start outside them: 595 + 10 gives 600, 5 -
    // 10 gives 10, and 900 lands on 600 both ways.
    for (const auto& c : {Case{60, 70, 50, true, true}, Case{10, 20, 10, true, false}, Case{20, 30, 10, true, true},
                          Case{600, 600, 590, false, true}, Case{595, 600, 585, true, true},
                          Case{5, 15, 10, true, false}, Case{900, 600, 600, false, true}}) {
        EXPECT_EQ(increased(c.from), c.up) << c.from;
        EXPECT_EQ(decreased(c.from), c.down) << c.from;
        EXPECT_EQ(canIncrease(c.from), c.canUp) << c.from;
        EXPECT_EQ(canDecrease(c.from), c.canDown) << c.from;
    }
}

TEST(SettingsTexts, TheCountryDatabaseStatusInOneSentence) {
    const tolva::Date now{1'750'000'000};
    struct Case {
        Status status;
        std::optional<tolva::Date> lastCheck;
        const char* sentence;
    };
    // A status with something to say wins over the time of the last check; only the plain one
    // falls back to it, and without a check it says so.
    const Case cases[] = {
        {Status::updated("2025-03"), now, "Updated to March 2025"},
        {Status::updated("spring"), now, "Updated to spring"},
        {Status::failed("The server could not be reached."), now, "The server could not be reached."},
        {Status::checking(), now, "Checking…"},
        {Status::upToDate(), now, "Up to date"},
        {Status::notConfigured(), std::nullopt, "Updates aren’t set up in this version yet."},
        {Status{}, now.addingSeconds(-3 * 3600), "Last checked 3 hours ago"},
        {Status{}, now.addingSeconds(-86400), "Last checked yesterday"},
        {Status{}, std::nullopt, "Not checked yet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsTexts::countryDatabaseStatus(c.status, c.lastCheck, now, english), c.sentence);
    }
    // This moment is 3 March 2025 in UTC, far enough from either end of the month that no time
    // zone changes the label.
    EXPECT_EQ(SettingsTexts::countryDatabaseMonth(1'741'000'000, english), "March 2025");
    EXPECT_EQ(SettingsTexts::countryDatabaseMonth(std::nullopt, english), std::nullopt);
    EXPECT_EQ(SettingsTexts::savedConnections(1234, english), "1,234");
}

}  // namespace
}  // namespace sentora
