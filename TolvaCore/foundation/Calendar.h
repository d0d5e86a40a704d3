#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"

namespace tolva {

// The Gregorian calendar in one time zone, with its daylight-saving rules (ICU's time-zone
// data): the wall-clock reading of an instant, and days counted on the wall clock. Cheap to copy
// and safe to share between threads.
class Calendar {
public:
    struct Components {
        int hour = 0;
        int minute = 0;
        int weekday = 1;  // 1 Sunday … 7 Saturday
    };

    // The calendar of the user's current time zone.
    static Calendar current();
    // The calendar of a named zone ("Europe/Berlin"), or nothing when the zone is unknown.
    static std::optional<Calendar> inTimeZone(std::string_view identifier);

    // The zone's identifier ("Europe/Berlin").
    std::string timeZoneIdentifier() const;

    Components components(Date date) const;

    // The first instant of the day that holds `date`: its midnight, or the first wall-clock time
    // after it where a clock change skips midnight.
    std::optional<Date> startOfDay(Date date) const;
    // The instant `days` days later (earlier when negative) at the same wall-clock time; where a
    // clock change skips that time, the first time after the gap.
    std::optional<Date> addingDays(Date date, int days) const;
    // `hour`:`minute`:00 on the day that holds `date`. A time that a clock change skips gives the
    // first time after the gap; a time that happens twice gives the first of the two. Nothing
    // for an hour outside 0–23 or a minute outside 0–59.
    std::optional<Date> date(int hour, int minute, Date dayOf) const;

    // The first day of a week, 1 Sunday … 7 Saturday: the locale's own unless set.
    int firstWeekday() const { return firstWeekday_; }
    // The same calendar with weeks that start on `weekday` (1 Sunday … 7 Saturday); a number
    // outside 1–7 keeps the current first weekday.
    Calendar withFirstWeekday(int weekday) const;
    // The start of the week that holds `date`: the start of the latest day on or before it that
    // falls on the first weekday.
    std::optional<Date> startOfWeek(Date date) const;

private:
    struct Zone;
    explicit Calendar(std::shared_ptr<const Zone> zone);

    std::shared_ptr<const Zone> zone_;
    int firstWeekday_ = 1;
};

}  // namespace tolva
