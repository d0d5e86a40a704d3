#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "home/TrafficFigures.h"

// The week's traffic on Home as 7 weekday rows (Sunday first) by 24 hour cells, each shaded by
// its bytes against the busiest hour.
namespace sentora::WeekHeatMap {

using Grid = TrafficFigures::WeekGrid;

// The largest cell; 1 when it is below 2, so an empty week divides by 1.
std::int64_t peak(const Grid& grid);

// A cell's look: no traffic is a faint plate; busy cells (above 0.66 of the peak) take the soft
// accent, the others the accent, more opaque the busier they are.
struct Cell {
    enum class Tone { empty, accent, accentSoft };
    Tone tone = Tone::empty;
    double opacity = 0.05;

    friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr double busyShare = 0.66;

Cell cell(std::int64_t value, std::int64_t peak);

// A plausible working week for still pictures: quiet nights and weekends, busy office hours.
Grid syntheticWeek();

// The hour as the user's locale writes a short time ("09:00", "9:00 AM"), on the day of `now`.
std::string hourLabel(int hour, tolva::Date now, const tolva::Calendar& calendar);
// The locale's short name of a row's weekday, row 0 Sunday.
std::string weekdayName(int row);
// A cell's tooltip from its weekday's name and hour label: "Mon 09:00 · 1.2 MB".
std::string tooltip(std::string_view weekday, std::string_view hourLabel, std::int64_t value);

}  // namespace sentora::WeekHeatMap
