#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "json/JSON.h"

namespace tolva {

// A daily time window, optionally limited to some weekdays, outside which a rule does not apply.
// A start later than the end runs over midnight; a start equal to the end is the whole day.
struct RuleSchedule {
    std::int64_t start = 0;           // minute of the day the window opens
    std::int64_t end = 0;             // minute of the day it closes (not included)
    std::set<std::int64_t> weekdays;  // 1 Sunday … 7 Saturday; empty means every day

    static const RuleSchedule night;      // 22:00–07:00 every day
    static const RuleSchedule evening;    // 18:00–22:00 every day
    static const RuleSchedule workHours;  // 09:00–18:00 Monday to Friday
    static const RuleSchedule weekends;   // all of Saturday and Sunday

    bool isActive(Date date, const Calendar& calendar) const;

    // A minute of the day as a clock reads it, "HH:MM". Any count of minutes is taken round the
    // clock (1440 reads 00:00, -60 reads 23:00), so stored values out of range never print
    // negative or three-digit hours.
    static std::string clockText(std::int64_t minutes);

    friend bool operator==(const RuleSchedule&, const RuleSchedule&) = default;
};

TOLVA_JSON_DECLARE_CODING(RuleSchedule);

}  // namespace tolva

template <>
struct std::hash<tolva::RuleSchedule> {
    std::size_t operator()(const tolva::RuleSchedule& schedule) const noexcept;
};
