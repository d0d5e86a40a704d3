/*
 * Formats the dates, counts and byte totals of a host summary into strings for display. Times take
 * two steps: the calendar splits a date into parts, then a Qt locale orders and words them. The
 * table and clock times use Qt's default locale, while facts builds one from the locale it is
 * given. All three go through shortTime for the hour and minute.
 */
#include "activity/ActivityRowTexts.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include "activity/DestinationTexts.h"
#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "geo/CountryFlag.h"

namespace sentora::ActivityRowTexts {

namespace {

QLocale qtLocale(const tolva::Locale& locale) { return QLocale(QString::fromStdString(locale.identifier())); }

// Hour and minute in the locale's order; some locales' short form carries seconds, which go.
QString shortTime(const tolva::Calendar::Components& parts, const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // A format such as "h:mm:ss AP" becomes "h:mm AP": only the seconds go, and what follows them
    // stays.
    format.remove(QStringLiteral(":ss"));
    return locale.toString(QTime(parts.hour, parts.minute), format);
}

// The calendar day that holds `date` in the calendar's zone.
QDate day(tolva::Date date, const tolva::Calendar& calendar) {
    const QTimeZone zone(QByteArray::fromStdString(calendar.timeZoneIdentifier()));
    const auto milliseconds = static_cast<qint64>(date.secondsSince1970 * 1000);
    // An identifier Qt does not know gives an invalid zone, and the day is then counted in UTC.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, zone.isValid() ? zone : QTimeZone::utc()).date();
}

}  // namespace

std::string spokenSummary(std::string_view app, std::string_view destination, std::string_view verdict) {
    const char* sentence = verdict == "allowed"   ? "%@ to %@, allowed"
                           : verdict == "blocked" ? "%@ to %@, blocked"
                                                  : "%@ to %@, waiting for you";
    return tolva::localizedFormat(sentence, {app, destination});
}

std::string attempts(std::int64_t count, std::string_view time) {
    if (count > 1) return tolva::localizedFormat("Tried %lld times, last at %@.", {count, time});
    return tolva::localizedFormat("Tried once, at %@.", {time});
}

std::string clockTime(tolva::Date date, const tolva::Calendar& calendar) {
    return shortTime(calendar.components(date), QLocale()).toStdString();
}

std::string tableTime(tolva::Date date, tolva::Date now, const tolva::Calendar& calendar) {
    const QLocale locale;
    const auto parts = calendar.components(date);
    const auto today = calendar.startOfDay(now);
    // Starts of day are compared, not elapsed time: at 00:10, something seen at 23:50 is 20
    // minutes old but belongs to yesterday, so it gets a weekday.
    if (today && calendar.startOfDay(date) == today) {
        return shortTime(parts, locale).toStdString();
    }
    // Six calendar days back: across a clock change a day is not 86,400 s long.
    const auto sixDaysBack = today ? calendar.addingDays(*today, -6) : std::nullopt;
    // When today is a Monday the limit is the start of the Tuesday before, so today and the six
    // days back never share a weekday name. Without a start of day for now, the day and month
    // below are used.
    if (sixDaysBack && date >= *sixDaysBack) {
        // The calendar's 1 is Sunday and becomes Qt's 7; its 2, Monday, becomes 1.
        const int qtWeekday = parts.weekday == 1 ? 7 : parts.weekday - 1;  // Qt counts from Monday
        return (locale.dayName(qtWeekday, QLocale::ShortFormat) + ' ' + shortTime(parts, locale)).toStdString();
    }
    // The order, day before month, is fixed here; only the month's name follows the locale.
    return locale.toString(day(date, calendar), "d MMM").toStdString();
}

std::vector<std::pair<std::string, std::string>> facts(const HostSummary& summary, const tolva::Calendar& calendar,
                                                       const tolva::Locale& locale) {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"IP address", summary.ip},
        {"Port", DestinationTexts::portText(summary)},
        {"DNS name", DestinationTexts::dnsNameText(summary)},
        {"Data",
         "\u2193 " + tolva::fileSizeText(summary.bytesIn) + "   \u2191 " + tolva::fileSizeText(summary.bytesOut)},
    };
    // Being local wins over any geo data. The Location and Company rows are left out when there is
    // nothing to show, so a row's position in the result is not fixed and rows are told apart by
    // label.
    if (summary.isLocal()) {
        rows.emplace_back("Location", tolva::localized("Local network"));
    } else if (summary.geo) {
        const auto& geo = *summary.geo;
        if (auto label = tolva::CountryFlag::locationLabel(geo.city, geo.country, locale)) {
            rows.emplace_back("Location", std::move(*label));
        }
    }
    if (auto company = summary.companyName()) rows.emplace_back("Company", std::move(*company));
    const auto parts = calendar.components(summary.firstSeen);
    const QLocale qt = qtLocale(locale);
    rows.emplace_back("First seen",
                      (qt.toString(day(summary.firstSeen, calendar), QLocale::ShortFormat) + ' ' + shortTime(parts, qt))
                          .toStdString());
    return rows;
}

}  // namespace sentora::ActivityRowTexts
