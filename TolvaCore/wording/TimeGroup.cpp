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

TimeGroup timeGroup(Date date, Date now, const Calendar& calendar) {
    if (now.secondsSince(date) < justNowSeconds) return TimeGroup::justNow;
    const auto today = calendar.startOfDay(now);
    if (!today) return TimeGroup::older;
    if (date >= *today) return TimeGroup::earlierToday;
    if (const auto yesterday = calendar.addingDays(*today, -1); yesterday && date >= *yesterday) {
        return TimeGroup::yesterday;
    }
    if (const auto weekBefore = calendar.addingDays(*today, -6); weekBefore && date >= *weekBefore) {
        return TimeGroup::thisWeek;
    }
    return TimeGroup::older;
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
