#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

namespace sentora {

// Whom the IP-location data that the application reads comes from, as its licence asks to be
// named, with the maker's site.
struct GeoCredit {
    std::string source;
    std::string url;
    std::string licence;

    friend bool operator==(const GeoCredit&, const GeoCredit&) = default;
};

// The credit for a city database of the kind its metadata names; none for no database or a kind
// whose licence is not known here (naming another maker would be wrong).
std::optional<GeoCredit> geoCredit(const std::optional<std::string>& cityDatabaseType);

// The About window's credits for the city database the application has loaded.
class AboutCredits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The loaded city database's type, as its metadata names it; empty for none.
    Q_PROPERTY(QString cityDatabase READ cityDatabase WRITE setCityDatabase NOTIFY creditsChanged)
    Q_PROPERTY(bool geoShown READ geoShown NOTIFY creditsChanged)
    Q_PROPERTY(QString geoSource READ geoSource NOTIFY creditsChanged)
    Q_PROPERTY(QString geoUrl READ geoUrl NOTIFY creditsChanged)
    Q_PROPERTY(QString geoLicence READ geoLicence NOTIFY creditsChanged)

public:
    explicit AboutCredits(QObject* parent = nullptr) : QObject(parent) {}

    QString cityDatabase() const { return cityDatabase_; }
    void setCityDatabase(const QString& type);
    bool geoShown() const { return geo_.has_value(); }
    QString geoSource() const { return geo_ ? QString::fromStdString(geo_->source) : QString(); }
    QString geoUrl() const { return geo_ ? QString::fromStdString(geo_->url) : QString(); }
    QString geoLicence() const { return geo_ ? QString::fromStdString(geo_->licence) : QString(); }

Q_SIGNALS:
    void creditsChanged();

private:
    QString cityDatabase_;
    std::optional<GeoCredit> geo_;
};

}  // namespace sentora
