#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "foundation/Date.h"

namespace tolva {

// The wall-clock reading of an instant in one time zone, with its daylight-saving rules
// (ICU's time-zone data). Cheap to copy and safe to share between threads.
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

    Components components(Date date) const;

private:
    struct Zone;
    explicit Calendar(std::shared_ptr<const Zone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const Zone> zone_;
};

}  // namespace tolva
