/*
 * Converts between Date and fixed-width date-time text using the chrono calendar types. format
 * splits the whole seconds into a UTC day and a time of day. parse goes the other way: it checks
 * the length and separators, reads the digit fields, validates them, and subtracts the zone offset
 * to reach UTC.
 */
#include "foundation/InternetDateTime.h"

#include <fmt/format.h>
#include <chrono>
#include <cmath>

namespace tolva::InternetDateTime {
namespace {

// The number written in `text[at, at + digits)`, or -1 when a character there is no ASCII digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t digits) {
    // There is no bounds check here: the range must lie inside the text, which parse ensures by
    // checking the length first.
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string format(Date date) {
    using namespace std::chrono;
    // Rounds down rather than towards zero, so that times before 1970 stay in their own second:
    // -0.5 becomes -1, which is 23:59:59 on 1969-12-31.
    const auto seconds = static_cast<long long>(std::floor(date.secondsSince1970));
    const sys_seconds instant{std::chrono::seconds(seconds)};
    const auto day = floor<days>(instant);
    const year_month_day civil{day};
    const hh_mm_ss time{instant - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(civil.year()),
                       static_cast<unsigned>(civil.month()), static_cast<unsigned>(civil.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

std::optional<Date> parse(std::string_view text) {
    using namespace std::chrono;
    constexpr std::size_t zoneAt = 19;  // after "YYYY-MM-DDTHH:MM:SS"
    // Exactly 20 or 25 characters pass, which makes every fixed index below valid.
    if (text.size() != zoneAt + 1 && text.size() != zoneAt + 6) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int yearValue = digitsAt(text, 0, 4), monthValue = digitsAt(text, 5, 2), dayValue = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (yearValue < 0 || monthValue < 0 || dayValue < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const year_month_day civil{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                               day{static_cast<unsigned>(dayValue)}};
    // Month and day ranges are settled here, leap years included: month 13 or 30 February fails.
    if (!civil.ok()) return std::nullopt;

    int offsetMinutes = 0;
    if (text.size() == zoneAt + 1) {
        if (text[zoneAt] != 'Z' && text[zoneAt] != 'z') return std::nullopt;
    } else {
        const char sign = text[zoneAt];
        const int offsetHours = digitsAt(text, zoneAt + 1, 2), offsetRest = digitsAt(text, zoneAt + 4, 2);
        if ((sign != '+' && sign != '-') || text[zoneAt + 3] != ':' || offsetHours < 0 || offsetHours > 23 ||
            offsetRest < 0 || offsetRest > 59)
            return std::nullopt;
        // The offset is local time minus UTC, so it is subtracted below: "+05:30" gives 330, and
        // 12:00 becomes 06:30 UTC.
        offsetMinutes = (sign == '+' ? 1 : -1) * (offsetHours * 60 + offsetRest);
    }
    // The minutes may leave 0–59, and the duration sum carries them: 00:10 at "+01:00" gives 10 -
    // 60 = -50, which is 23:10 on the day before.
    const sys_seconds instant{sys_days{civil}.time_since_epoch() + hours{hour} + minutes{minute - offsetMinutes} +
                              std::chrono::seconds{second}};
    // An offset can carry year 0000 or 9999 past what four digits write; such a time would not
    // read back.
    const int utcYear = static_cast<int>(year_month_day{floor<days>(instant)}.year());
    if (utcYear < 0 || utcYear > 9999) return std::nullopt;
    return Date{static_cast<double>(instant.time_since_epoch().count())};
}

}  // namespace tolva::InternetDateTime
