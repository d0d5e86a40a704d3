#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tolva {

// The sections of a dated list, newest first; ordered by their raw numbers.
enum class TimeGroup : int { justNow = 0, earlierToday = 1, yesterday = 2, thisWeek = 3, older = 4 };

inline constexpr std::array<TimeGroup, 5> allTimeGroups = {TimeGroup::justNow, TimeGroup::earlierToday,
                                                           TimeGroup::yesterday, TimeGroup::thisWeek, TimeGroup::older};

// The group of a raw number 0–4, else nothing.
std::optional<TimeGroup> timeGroupFromRawValue(int rawValue);

// Under two minutes old (or in the future) is just now; then today, yesterday and the six days
// before yesterday by the calendar's days; anything before is older.
TimeGroup timeGroup(Date date, Date now, const Calendar& calendar);

// The days' bounds of `timeGroup` worked out once for many dates: the calendar's arithmetic is
// the costly part.
class TimeGroupBounds {
public:
    TimeGroupBounds(Date now, const Calendar& calendar);
    TimeGroup groupOf(Date date) const;

private:
    Date now_;
    std::optional<Date> today_;
    std::optional<Date> yesterday_;
    std::optional<Date> weekBefore_;
};

// The section heading.
std::string title(TimeGroup group);

template <class Item>
struct TimeSection {
    TimeGroup group;
    std::vector<Item> items;

    friend bool operator==(const TimeSection&, const TimeSection&) = default;
};

// The items newest first (equal dates keep their order), cut into sections where the group
// changes. `dateOf` reads an item's date (a function or a member pointer).
template <class Item, class DateOf>
std::vector<TimeSection<Item>> groupedByTime(std::vector<Item> items, DateOf dateOf, Date now,
                                             const Calendar& calendar) {
    std::ranges::stable_sort(
        items, [&](const Item& a, const Item& b) { return std::invoke(dateOf, a) > std::invoke(dateOf, b); });
    std::vector<TimeSection<Item>> sections;
    const TimeGroupBounds bounds(now, calendar);
    for (auto& item : items) {
        const TimeGroup group = bounds.groupOf(std::invoke(dateOf, item));
        if (sections.empty() || sections.back().group != group) sections.push_back({group, {}});
        sections.back().items.push_back(std::move(item));
    }
    return sections;
}

}  // namespace tolva
