/*
 * Decides whether a moment falls inside a schedule's window, writes minutes of the day as clock
 * text, and gives schedules their JSON form and hash. The weekday test is made against the day the
 * window opened, which after midnight is the day before.
 */
#include "rules/RuleSchedule.h"

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace tolva {

const RuleSchedule RuleSchedule::night{1320, 420, {}};
const RuleSchedule RuleSchedule::evening{1080, 1320, {}};
const RuleSchedule RuleSchedule::workHours{540, 1080, {2, 3, 4, 5, 6}};
// The end is not included, so it takes 1440 to cover 23:59, which is minute 1439.
const RuleSchedule RuleSchedule::weekends{0, 1440, {1, 7}};

bool RuleSchedule::isActive(Date date, const Calendar& calendar) const {
    const auto now = calendar.components(date);
    const std::int64_t minute = now.hour * 60 + now.minute;
    // Weekdays run from 1 to 7, so the day before Sunday (1) wraps to Saturday (7).
    const int previousDay = now.weekday == 1 ? 7 : now.weekday - 1;
    const auto qualifies = [this](int day) { return weekdays.empty() || weekdays.contains(day); };

    if (start < end) return start <= minute && minute < end && qualifies(now.weekday);
    if (start > end) {
        if (minute >= start) return qualifies(now.weekday);
        // Still inside the window that opened the evening before.
        if (minute < end) return qualifies(previousDay);
        return false;
    }
    return qualifies(now.weekday);
}

std::string RuleSchedule::clockText(std::int64_t minutes) {
    constexpr std::int64_t minutesPerDay = 1440;
    // A C++ remainder keeps the sign of the dividend, hence the second step: -60 stays -60, then
    // becomes 1380, which reads 23:00.
    const std::int64_t minuteOfDay = (minutes % minutesPerDay + minutesPerDay) % minutesPerDay;
    const auto hour = static_cast<int>(minuteOfDay / 60);
    const auto minute = static_cast<int>(minuteOfDay % 60);
    std::string text = "00:00";
    text[0] = static_cast<char>('0' + hour / 10);
    text[1] = static_cast<char>('0' + hour % 10);
    text[3] = static_cast<char>('0' + minute / 10);
    text[4] = static_cast<char>('0' + minute % 10);
    return text;
}

namespace {

constexpr auto scheduleFields =
    JSON::fields<RuleSchedule>(JSON::field("start", &RuleSchedule::start), JSON::field("end", &RuleSchedule::end),
                               JSON::field("weekdays", &RuleSchedule::weekdays));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::RuleSchedule, scheduleFields);

std::size_t std::hash<tolva::RuleSchedule>::operator()(const tolva::RuleSchedule& schedule) const noexcept {
    std::size_t seed = 0;
    tolva::hashCombine(seed, schedule.start);
    tolva::hashCombine(seed, schedule.end);
    // The set is ordered, so the same days always hash alike.
    for (const auto day : schedule.weekdays) tolva::hashCombine(seed, day);
    return seed;
}
