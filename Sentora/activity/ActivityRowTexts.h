#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connections/HostSummary.h"
#include "foundation/Calendar.h"
#include "locale/Locale.h"

// The texts of one summary's card and table row that depend on formatting.
namespace sentora::ActivityRowTexts {

// Hour and minute within today; weekday, hour and minute within the last six days; else day and
// month. The card shows hour and minute whatever the day.
std::string tableTime(tolva::Date date, tolva::Date now, const tolva::Calendar& calendar);
std::string clockTime(tolva::Date date, const tolva::Calendar& calendar);

// What a screen reader says for a card: the app, the destination and the verdict ("allowed",
// "blocked"; anything else is waiting for the user), as one sentence.
std::string spokenSummary(std::string_view app, std::string_view destination, std::string_view verdict);
// How often a blocked destination was tried, with the time of the last try.
std::string attempts(std::int64_t count, std::string_view time);

// The facts grid of an opened card: label and value, in order.
std::vector<std::pair<std::string, std::string>> facts(const HostSummary& summary, const tolva::Calendar& calendar,
                                                       const tolva::Locale& locale);

}  // namespace sentora::ActivityRowTexts
