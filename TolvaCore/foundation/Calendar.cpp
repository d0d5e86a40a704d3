#include "foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <cmath>

namespace tolva {

struct Calendar::Zone {
    explicit Zone(std::unique_ptr<const icu::TimeZone> zone);

    std::unique_ptr<const icu::TimeZone> timeZone;
    // Copied for every calendar computation: ICU calendars keep state while they compute. Null
    // when ICU could not make one; the day computations then give nothing.
    std::unique_ptr<const icu::Calendar> prototype;
};

Calendar::Zone::Zone(std::unique_ptr<const icu::TimeZone> zone) : timeZone(std::move(zone)) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(*timeZone, status);
    if (U_FAILURE(status)) return;
    // A wall-clock time that a clock change skips is read as the first time after the gap; one
    // that happens twice as the first of the two.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    prototype = std::move(calendar);
}

namespace {

constexpr double millisecondsPerSecond = 1000;

}  // namespace

Calendar::Calendar(std::shared_ptr<const Zone> zone) : zone_(std::move(zone)) {
    // The default locale's convention (Monday in most of Europe, Sunday in the United States).
    UErrorCode status = U_ZERO_ERROR;
    if (zone_->prototype) {
        const int first = zone_->prototype->getFirstDayOfWeek(status);
        if (U_SUCCESS(status) && first >= 1 && first <= 7) firstWeekday_ = first;
    }
}

Calendar Calendar::current() {
    return Calendar(std::make_shared<const Zone>(std::unique_ptr<const icu::TimeZone>(icu::TimeZone::createDefault())));
}

std::optional<Calendar> Calendar::inTimeZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
    // ICU answers an unknown name with its "Etc/Unknown" zone rather than failing.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    return Calendar(std::make_shared<const Zone>(std::move(zone)));
}

std::string Calendar::timeZoneIdentifier() const {
    icu::UnicodeString identifier;
    zone_->timeZone->getID(identifier);
    std::string text;
    identifier.toUTF8String(text);
    return text;
}

Calendar::Components Calendar::components(Date date) const {
    // Read straight from the zone's offset: the rule engine asks this on every scheduled decision.
    constexpr double secondsPerDay = 86'400;
    int32_t rawOffset = 0;
    int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->timeZone->getOffset(date.secondsSince1970 * millisecondsPerSecond, /*local=*/false, rawOffset,
                               daylightOffset, status);
    if (U_FAILURE(status)) rawOffset = daylightOffset = 0;

    const double local = date.secondsSince1970 + (rawOffset + daylightOffset) / millisecondsPerSecond;
    const double days = std::floor(local / secondsPerDay);
    const auto secondOfDay = static_cast<int64_t>(local - days * secondsPerDay);
    // 1970-01-01 was a Thursday (weekday 5).
    const auto weekday = static_cast<int>(((static_cast<int64_t>(days) + 4) % 7 + 7) % 7) + 1;
    return Components{static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay % 3600 / 60), weekday};
}

namespace {

// A working copy of the zone's calendar set to `date`, or nothing when ICU cannot make one.
std::unique_ptr<icu::Calendar> calendarAt(const icu::Calendar* prototype, Date date) {
    if (!prototype) return nullptr;
    std::unique_ptr<icu::Calendar> calendar(prototype->clone());
    if (!calendar || !std::isfinite(date.secondsSince1970)) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.secondsSince1970 * millisecondsPerSecond, status);
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

std::optional<Date> instantOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date{milliseconds / millisecondsPerSecond};
}

}  // namespace

std::optional<Date> Calendar::startOfDay(Date date) const { return this->date(0, 0, date); }

std::optional<Date> Calendar::addingDays(Date date, int days) const {
    auto calendar = calendarAt(zone_->prototype.get(), date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    if (U_FAILURE(status)) return std::nullopt;
    return instantOf(*calendar);
}

std::optional<Date> Calendar::date(int hour, int minute, Date dayOf) const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    auto calendar = calendarAt(zone_->prototype.get(), dayOf);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(year, month, day, hour, minute, 0);
    return instantOf(*calendar);
}

Calendar Calendar::withFirstWeekday(int weekday) const {
    Calendar calendar = *this;
    if (weekday >= 1 && weekday <= 7) calendar.firstWeekday_ = weekday;
    return calendar;
}

std::optional<Date> Calendar::startOfWeek(Date date) const {
    const auto today = startOfDay(date);
    if (!today) return std::nullopt;
    const int daysBack = (components(*today).weekday - firstWeekday_ + 7) % 7;
    const auto weekDay = addingDays(*today, -daysBack);
    // A day whose midnight a clock change skips starts later than the same time on other days.
    return weekDay ? startOfDay(*weekDay) : std::nullopt;
}

}  // namespace tolva
