/*
 * Sorts dates into list sections by comparing them with day bounds that are computed once per
 * `now`. `groupOf` tests the bounds from newest to oldest, so each test relies on the earlier ones
 * having failed.
 */
#include "wording/TimeGroup.h"

#include "foundation/Localization.h"

namespace tolva {

namespace {

constexpr double justNowSeconds = 120;

}  // namespace

std::optional<TimeGroup> timeGroupFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(allTimeGroups.size())) return std::nullopt;
    return static_cast<TimeGroup>(rawValue);
}

TimeGroupBounds::TimeGroupBounds(Date now, const Calendar& calendar) : now_(now), today_(calendar.startOfDay(now)) {
    // Without a start of day the other bounds stay empty too, and `groupOf` can only answer
    // `justNow` or `older`.
    if (!today_) return;
    yesterday_ = calendar.addingDays(*today_, -1);
    // With today the 10th this is the 4th, so `thisWeek` covers the 4th to the 8th.
    weekBefore_ = calendar.addingDays(*today_, -6);
}

TimeGroup TimeGroupBounds::groupOf(Date date) const {
    // Comes before the day tests, so at 00:01 an item from 23:59:30 is still `justNow`, not
    // `yesterday`.
    if (now_.secondsSince(date) < justNowSeconds) return TimeGroup::justNow;
    if (!today_) return TimeGroup::older;
    if (date >= *today_) return TimeGroup::earlierToday;
    if (yesterday_ && date >= *yesterday_) return TimeGroup::yesterday;
    if (weekBefore_ && date >= *weekBefore_) return TimeGroup::thisWeek;
    return TimeGroup::older;
}

TimeGroup timeGroup(Date date, Date now, const Calendar& calendar) {
    return TimeGroupBounds(now, calendar).groupOf(date);
}

std::string title(TimeGroup group) {
    switch (group) {
        case TimeGroup::justNow: return localized("Just now");
        case TimeGroup::earlierToday: return localized("Earlier today");
        case TimeGroup::yesterday: return localized("Yesterday");
        case TimeGroup::thisWeek: return localized("This week");
        case TimeGroup::older:
            // Time group header for items older than a week.
            return localized("Older");
    }
    return {};
}

}  // namespace tolva
