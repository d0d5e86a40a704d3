/*
 * Writes lists, numbers, times and dates by a locale's conventions. Each function builds its ICU
 * formatter anew and keeps nothing between calls, so the cost of loading locale data comes with
 * every call. ICU calls do nothing once the status they are given holds a failure, which lets
 * several steps share one check at the end. After a failure that is noticed, `list` returns
 * nothing, while the others return a plain text that needs no locale data.
 */
#include "locale/LocaleFormat.h"

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/listformatter.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "locale/ICUText.h"

namespace tolva::LocaleFormat {

std::optional<std::string> list(std::span<const std::string> items, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icutext::locale(locale), status));
    if (U_FAILURE(status) || !formatter) return std::nullopt;
    std::vector<icu::UnicodeString> texts;
    texts.reserve(items.size());
    for (const auto& item : items) texts.push_back(icutext::unicode(item));
    icu::UnicodeString joined;
    // No items give an empty text, not a failure; in "en", three items give "a, b, and c".
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
    if (U_FAILURE(status)) return std::nullopt;
    return icutext::utf8(joined);
}

std::string integer(std::int64_t value, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text =
        icu::number::NumberFormatter::withLocale(icutext::locale(locale)).formatInt(value, status).toString(status);
    // Plain digits are still the right number when the locale data fails.
    if (U_FAILURE(status)) return std::to_string(value);
    return icutext::utf8(text);
}

// Grouping is off, so 1234.5 with two digits gives "1234.50" in "en" and "1234,50" in "de". The
// fallback always writes a point.
std::string decimal(double value, int fractionDigits, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(icutext::locale(locale))
                          .grouping(UNUM_GROUPING_OFF)
                          .precision(icu::number::Precision::fixedFraction(fractionDigits))
                          .formatDouble(value, status)
                          .toString(status);
    if (U_FAILURE(status)) return fmt::format("{:.{}f}", value, fractionDigits);
    return icutext::utf8(text);
}

// In "en", 1200 gives "1.2K"; the fallback writes all the digits.
std::string compactInteger(std::int64_t value, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(icutext::locale(locale))
                          .notation(icu::number::Notation::compactShort())
                          .formatInt(value, status)
                          .toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    return icutext::utf8(text);
}

std::string percent(double fraction, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(icutext::locale(locale))
                          .unit(icu::NoUnit::percent())
                          .scale(icu::number::Scale::powerOfTen(2))
                          .precision(icu::number::Precision::integer())
                          .formatDouble(fraction, status)
                          .toString(status);
    if (U_FAILURE(status)) return std::to_string(std::lround(fraction * 100)) + "%";
    return icutext::utf8(text);
}

// The sign gives the direction: negative is past, positive is future. -7200 seconds reach the hour
// step and give an amount of -2, "2 hours ago" in "en".
std::string relativeTime(double seconds, const Locale& locale) {
    struct Step {
        double length;
        URelativeDateTimeUnit unit;
    };
    // Longest first, since the loop takes the first step that fits; the other way round,
    // everything from a minute up would be counted in minutes. Months count 30 days and years 365,
    // so 364 days give 12 months.
    static constexpr Step steps[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH}, {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400.0, UDAT_REL_UNIT_DAY},        {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE},
    };
    // Stays in force for anything under a minute.
    Step chosen{1, UDAT_REL_UNIT_SECOND};
    for (const auto& step : steps) {
        if (std::fabs(seconds) >= step.length) {
            chosen = step;
            break;
        }
    }
    // Cuts toward zero, so 119 seconds count as 1 minute and -119 as -1.
    const double amount = std::trunc(seconds / chosen.length);
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icutext::locale(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // This `format` prefers words where the language has them: -1 day is "yesterday" in "en", and
    // 0 seconds is "now".
    if (U_SUCCESS(status)) formatter.format(amount, chosen.unit, text, status);
    if (U_FAILURE(status)) return std::to_string(static_cast<long long>(amount));
    return icutext::utf8(text);
}

std::string monthAndYear(int year, int month, const Locale& locale) {
    // Pads the month, so March 2024 gives "2024-03".
    const auto fallback = [&] { return std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month); };
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString("yMMMM"), icutext::locale(locale), status));
    if (U_FAILURE(status) || !format) return fallback();
    // The middle of the month in UTC, formatted in UTC: no zone can move it into another month.
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    icu::GregorianCalendar calendar(*utc, status);
    // A new calendar starts at the present moment; clearing it drops the fields that `set` does
    // not write, such as milliseconds.
    calendar.clear();
    // ICU counts months from 0, so March, passed in as 3, becomes 2.
    calendar.set(year, month - 1, 15, 12, 0, 0);
    const UDate instant = calendar.getTime(status);
    if (U_FAILURE(status)) return fallback();
    // Without this the formatter would use the process's default zone.
    format->setTimeZone(*utc);
    icu::UnicodeString text;
    format->format(instant, text);
    return icutext::utf8(text);
}

std::string duration(double seconds, const Locale& locale) {
    // Drops fractions and turns negative input into 0. With 3725.9, `whole` is 3725 and the parts
    // are 1, 2 and 5.
    const auto whole = static_cast<std::int64_t>(std::max(0.0, std::floor(seconds)));
    const std::int64_t parts[] = {whole / 3600, whole / 60 % 60, whole % 60};
    const auto fallback = [&] { return fmt::format("{}h {}m {}s", parts[0], parts[1], parts[2]); };
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icutext::locale(locale), UMEASFMT_WIDTH_NARROW, status);
    if (U_FAILURE(status)) return fallback();
    std::vector<icu::Measure> measures;
    // Must stay in the order of `parts`, as one index reads both.
    icu::MeasureUnit* (*const units[])(UErrorCode&) = {icu::MeasureUnit::createHour, icu::MeasureUnit::createMinute,
                                                       icu::MeasureUnit::createSecond};
    for (std::size_t i = 0; i < 3; ++i) {
        // Leaves out zero parts, except the seconds when the whole duration is zero, so there is
        // at least one measure: 3600 gives only hours, and 0 gives zero seconds.
        if (parts[i] == 0 && !(i == 2 && whole == 0)) continue;
        // The measure takes ownership of the unit that the factory creates.
        measures.emplace_back(icu::Formattable(parts[i]), units[i](status), status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) return fallback();
    return icutext::utf8(text);
}

std::string dateAndTime(double secondsSince1970, std::string_view timeZone, const Locale& locale) {
    const auto fallback = [&] { return fmt::format("{:.0f}", secondsSince1970); };
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icutext::locale(locale)));
    if (!format) return fallback();
    // The formatter takes ownership of the zone. ICU answers an unknown zone name with a zone that
    // behaves as GMT.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icutext::unicode(timeZone)));
    icu::UnicodeString text;
    // ICU dates count milliseconds since 1970, hence the factor.
    format->format(secondsSince1970 * 1000.0, text);
    return icutext::utf8(text);
}

std::string abbreviatedDate(Date date, std::string_view timeZone, const Locale& locale) {
    const auto instant = static_cast<UDate>(date.secondsSince1970 * 1000.0);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString("yMMMd"), icutext::locale(locale), status));
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icutext::unicode(timeZone)));
    if (U_FAILURE(status) || !format || !zone) {
        // Rounds down, so that a moment before 1970 keeps its day: -0.5 becomes -1, which is
        // 1969-12-31, where a plain cast would give 1970-01-01. This fallback names the UTC day,
        // whatever `timeZone` is.
        const auto day = static_cast<std::time_t>(std::floor(date.secondsSince1970));
        std::tm parts{};
        ::gmtime_r(&day, &parts);
        // The ten characters of a four-digit year's date and the NUL take 11 of these bytes.
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
        return text;
    }
    // Copies the zone, unlike `adoptTimeZone`, so `zone` still owns and frees its own.
    format->setTimeZone(*zone);
    icu::UnicodeString text;
    format->format(instant, text);
    return icutext::utf8(text);
}

}  // namespace tolva::LocaleFormat
