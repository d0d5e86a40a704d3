/*
 * Picks the attribution for a city database from the start of its type name and keeps it for the
 * window's properties.
 */
#include "mainwindow/AboutCredits.h"

#include "foundation/Localization.h"

namespace sentora {

std::optional<GeoCredit> geoCredit(const std::optional<std::string>& cityDatabaseType) {
    if (!cityDatabaseType) return std::nullopt;
    // Only the prefix counts, so "GeoLite2-City" matches whatever follows the family name.
    if (cityDatabaseType->starts_with("GeoLite2")) {
        return GeoCredit{
            tolva::localized("IP Geolocation by MaxMind"), "https://www.maxmind.com",
            tolva::localized("This product includes GeoLite2 data created by MaxMind, licensed under CC BY-SA 4.0.")};
    }
    if (cityDatabaseType->starts_with("DBIP")) {
        return GeoCredit{tolva::localized("IP Geolocation by DB-IP"), "https://db-ip.com",
                         tolva::localized("DB-IP “IP to City Lite” is licensed under CC BY 4.0.")};
    }
    return std::nullopt;
}

void AboutCredits::setCityDatabase(const QString& type) {
    if (type == cityDatabase_) return;
    cityDatabase_ = type;
    // An empty string becomes no type at all, which clears the credit; geo_ is set before the
    // signal so readers see the new one.
    geo_ = geoCredit(type.isEmpty() ? std::nullopt : std::optional(type.toStdString()));
    Q_EMIT creditsChanged();
}

}  // namespace sentora
