#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "activity/ActivityProfile.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tolva {

// What a typed order means for activity profiles: start one (until a time, or until stopped), or
// stop the one that runs. Read from fixed word lists in fourteen languages and a few time
// patterns; no model and no network.
class ActivityIntent {
public:
    struct Start {
        ActivityProfile profile = ActivityProfile::schoolwork;
        std::optional<Date> end;
        friend bool operator==(const Start&, const Start&) = default;
    };
    struct Stop {
        friend bool operator==(const Stop&, const Stop&) = default;
    };
    using Case = std::variant<Start, Stop>;
    enum class Kind { start, stop };

    static ActivityIntent start(ActivityProfile profile, std::optional<Date> end = std::nullopt) {
        return ActivityIntent(Start{profile, end});
    }
    static ActivityIntent stop() { return ActivityIntent(Stop{}); }

    // The order's meaning, or nothing when it is no activity order. Clock times ("until 5pm") are
    // read on `calendar`'s wall clock, on the day of `now` or the next.
    static std::optional<ActivityIntent> parse(std::string_view order, Date now, const Calendar& calendar);
    // The end that a normalised order names ("for 2 hours", "until 17h30"), or nothing.
    static std::optional<Date> parseDuration(std::string_view normalizedOrder, Date now, const Calendar& calendar);
    // Typographic apostrophes made plain; case, accents, width, strokes and dots folded; trimmed.
    static std::string normalize(std::string_view text);

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    // The profile and end of a start; nothing for a stop.
    std::optional<ActivityProfile> profile() const;
    std::optional<Date> end() const;

    friend bool operator==(const ActivityIntent&, const ActivityIntent&) = default;

private:
    explicit ActivityIntent(Case value) : case_(value) {}

    Case case_;
};

}  // namespace tolva
