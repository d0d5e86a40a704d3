/*
 * Converts between seconds since 1970 and the date values of the settings, at millisecond
 * precision.
 */
#include "scheduling/StoredDate.h"

#include <QDateTime>
#include <QSettings>
#include <cmath>

namespace sentora::StoredDate {

std::optional<tolva::Date> read(const QSettings& settings, const char* key) {
    const auto value = settings.value(QString::fromLatin1(key));
    // The stored type must match exactly, so text that merely reads like a date gives none.
    if (value.typeId() != QMetaType::QDateTime) return std::nullopt;
    const auto when = value.toDateTime();
    if (!when.isValid()) return std::nullopt;
    return tolva::Date{static_cast<double>(when.toMSecsSinceEpoch()) / 1000.0};
}

void write(QSettings& settings, const char* key, tolva::Date when) {
    // Rounded to the nearest millisecond: 1.2346 s is stored as 1235 ms and read back as 1.235.
    settings.setValue(QString::fromLatin1(key),
                      QDateTime::fromMSecsSinceEpoch(std::llround(when.secondsSince1970 * 1000), Qt::UTC));
}

}  // namespace sentora::StoredDate
