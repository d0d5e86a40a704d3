/*
 * Works out how a week's grid of bytes is shaded and worded. peak gives the divisor that cell
 * needs to turn a value into a tone and opacity, while hourLabel and weekdayName supply the two
 * names that tooltip joins with the size.
 */
#include "home/WeekHeatMap.h"

#include <QLocale>
#include <algorithm>

#include "activity/ActivityRowTexts.h"
#include "foundation/ByteCount.h"

namespace sentora::WeekHeatMap {

std::int64_t peak(const Grid& grid) {
    std::int64_t largest = 0;
    for (const auto& row : grid) largest = std::max(largest, *std::ranges::max_element(row));
    return largest < 2 ? 1 : largest;
}

// The peak must not be 0, which peak() ensures. Of a peak of 100, a value of 50 gives the accent
// at opacity 0.6 and 80 the soft accent at 0.84. Only exactly 0 gets the empty look; the smallest
// traffic starts near 0.2 and so stands out from it.
Cell cell(std::int64_t value, std::int64_t peak) {
    const double share = static_cast<double>(value) / static_cast<double>(peak);
    if (share == 0) return {};
    return {share > busyShare ? Cell::Tone::accentSoft : Cell::Tone::accent, 0.2 + 0.8 * share};
}

// The figures are computed, not random, so each call gives the same picture. Monday at 10 has a
// base of 60 + 147 % 40 = 87 and both factors at 1, which makes 87,000,000 bytes.
Grid syntheticWeek() {
    Grid grid{};
    for (int day = 0; day < 7; ++day) {
        const double dayFactor = day == 0 || day == 6 ? 0.4 : 1.0;
        for (int hour = 0; hour < 24; ++hour) {
            const int base = 60 + (37 * day + 11 * hour) % 40;
            const double hourFactor = hour >= 9 && hour <= 18                                ? 1.0
                                      : hour == 7 || hour == 8 || (hour >= 19 && hour <= 22) ? 0.45
                                                                                             : 0.06;
            // The factors multiply first: base × (day × hour) rounds differently from the other order.
            grid[static_cast<std::size_t>(day)][static_cast<std::size_t>(hour)] =
                static_cast<std::int64_t>(base * (dayFactor * hourFactor) * 1'000'000.0);
        }
    }
    return grid;
}

std::string hourLabel(int hour, tolva::Date now, const tolva::Calendar& calendar) {
    // An hour skipped by a clock change has no date that day: the current time stands in.
    return ActivityRowTexts::clockTime(calendar.date(hour, 0, now).value_or(now), calendar);
}

std::string weekdayName(int row) {
    // Qt counts weekdays from Monday (1) to Sunday (7).
    return QLocale().dayName(row == 0 ? 7 : row, QLocale::ShortFormat).toStdString();
}

std::string tooltip(std::string_view weekday, std::string_view hourLabel, std::int64_t value) {
    // Clamped before the cast, since a negative count would become an enormous unsigned one.
    const auto bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, value));
    return std::string(weekday) + " " + std::string(hourLabel) + " \u00b7 " + tolva::fileSizeText(bytes);
}

}  // namespace sentora::WeekHeatMap
