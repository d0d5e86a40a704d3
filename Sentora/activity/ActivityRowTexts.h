#pragma once

#include <string>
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

// The facts grid of an opened card: label and value, in order.
std::vector<std::pair<std::string, std::string>> facts(const HostSummary& summary, const tolva::Calendar& calendar,
                                                       const tolva::Locale& locale);

}  // namespace sentora::ActivityRowTexts
