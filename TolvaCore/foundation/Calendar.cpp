#include "foundation/Calendar.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <cmath>
#include <string>

namespace tolva {

struct Calendar::Zone {
    std::unique_ptr<const icu::TimeZone> timeZone;
};

Calendar Calendar::current() {
    return Calendar(
        std::make_shared<const Zone>(Zone{std::unique_ptr<const icu::TimeZone>(icu::TimeZone::createDefault())}));
}

std::optional<Calendar> Calendar::inTimeZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
    // ICU answers an unknown name with its "Etc/Unknown" zone rather than failing.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    return Calendar(std::make_shared<const Zone>(Zone{std::move(zone)}));
}

Calendar::Components Calendar::components(Date date) const {
    constexpr double secondsPerDay = 86'400;
    int32_t rawOffset = 0;
    int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->timeZone->getOffset(date.secondsSince1970 * 1000.0, /*local=*/false, rawOffset, daylightOffset, status);
    if (U_FAILURE(status)) rawOffset = daylightOffset = 0;

    const double local = date.secondsSince1970 + (rawOffset + daylightOffset) / 1000.0;
    const double days = std::floor(local / secondsPerDay);
    const auto secondOfDay = static_cast<int64_t>(local - days * secondsPerDay);
    // 1970-01-01 was a Thursday (weekday 5).
    const auto weekday = static_cast<int>(((static_cast<int64_t>(days) + 4) % 7 + 7) % 7) + 1;
    return Components{static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay % 3600 / 60), weekday};
}

}  // namespace tolva
