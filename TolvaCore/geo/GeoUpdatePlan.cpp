/*
 * Turns an instant into a month key and decides, from its arguments alone, whether a check or an
 * update is due.
 */
#include "geo/GeoUpdatePlan.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace tolva::GeoUpdatePlan {

std::string monthKey(double secondsSince1970) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return {};
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    icu::UnicodeString text;
    // ICU counts time in milliseconds, hence the factor.
    format.format(secondsSince1970 * 1000.0, text);
    std::string month;
    text.toUTF8String(month);
    return month;
}

bool needsUpdate(std::optional<std::string_view> installedMonth, std::string_view availableMonth) {
    // Year first and zero-padded, the keys compare as text in date order: month "09" sorts before
    // "10".
    return !installedMonth || *installedMonth < availableMonth;
}

bool isDue(std::optional<Date> lastCheck, Date now) {
    return !lastCheck || now.secondsSince(*lastCheck) >= checkInterval;
}

}  // namespace tolva::GeoUpdatePlan
