#pragma once

#include <QLocale>
#include <QString>

#include "foundation/Date.h"

namespace sentora {

// About what time it is at a destination, and whether it is night there: the hour from the
// longitude alone (no time zones, no daylight saving), the night from where the sun stands now.
struct LocalTime {
    QString hour;  // "1 AM" in English, the hour alone in a 24-hour locale
    bool night = false;

    // Whole hours from UTC: the longitude over 15, halves away from zero.
    static int offsetHours(double lon);
    static LocalTime at(double lat, double lon, tolva::Date now, const QLocale& locale);
    // The locale's short time pattern without its minutes and seconds ("h:mm AP" becomes "h AP").
    static QString hourPattern(const QLocale& locale);
};

}  // namespace sentora
