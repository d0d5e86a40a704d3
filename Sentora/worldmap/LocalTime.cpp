/*
 * Tells a destination's rough clock time by shifting the UTC instant by whole hours and printing
 * the result as if it were UTC, together with whether the sun is down there.
 */
#include "worldmap/LocalTime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

#include "geo/Solar.h"

namespace sentora {

int LocalTime::offsetHours(double lon) { return static_cast<int>(std::round(lon / 15)); }

QString LocalTime::hourPattern(const QLocale& locale) {
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // The minutes and seconds with the separator before them ("h:mm", "H.mm", "HH'h'mm", ":ss").
    static const QRegularExpression minutes(QStringLiteral("[:.]?('[^']*')?(mm|ss)"));
    pattern.remove(minutes);
    return pattern.trimmed();
}

LocalTime LocalTime::at(double lat, double lon, tolva::Date now, const QLocale& locale) {
    const tolva::Coord sun = tolva::Solar::subsolarPoint(now);
    const bool night = tolva::Solar::isNight({lat, lon}, sun).isNight;
    // Floor keeps an instant before 1970 in its own second: -0.5 becomes -1, where the cast alone
    // would give 0.
    const auto shifted = static_cast<qint64>(std::floor(now.secondsSince1970)) + offsetHours(lon) * 3600LL;
    const QDateTime there = QDateTime::fromSecsSinceEpoch(shifted, QTimeZone::utc());
    return {locale.toString(there.time(), hourPattern(locale)), night};
}

}  // namespace sentora
