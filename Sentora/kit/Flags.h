#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>

#include "kit/FlagCache.h"

namespace sentora {

// Country flags and place texts for QML: `Flags.image("de")`, `Flags.locationText(city, code,
// unknown)`. Codes come from outside (geolocation): any case, spaces around them allowed.
class Flags : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The flags of the application's "Flags" folder, one "<code>.svg" a country.
    explicit Flags(QObject* parent = nullptr);
    Flags(FlagCache::Loader load, QObject* parent = nullptr);

    // The flag of a country code; a null image when the code is not a country's or has no flag.
    Q_INVOKABLE QImage image(const QString& country);
    // The country's name in the user's language, or the code in capitals: the flag's tooltip.
    Q_INVOKABLE QString name(const QString& country) const;
    // "City, Country" from what is known, or `unknown` when neither gives anything.
    Q_INVOKABLE QString locationText(const QString& city, const QString& country, const QString& unknown) const;

private:
    FlagCache cache_;
};

}  // namespace sentora
