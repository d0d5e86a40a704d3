#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "settings/AppUpdater.h"

namespace sentora {

// The About window's state: the update section and the credits.

// What the About window's update section shows for the update checker's status: the release on
// offer with its download button, or the status strip with its own check button.
struct AboutUpdateLook {
    bool releaseShown = false;
    std::string headline;
    std::string notes;  // empty: no line at all
    bool showsStatusButton = true;
    std::string statusLine;
    bool checking = false;
    std::string buttonTitle;  // the status button's, which says when a check runs

    friend bool operator==(const AboutUpdateLook&, const AboutUpdateLook&) = default;
};

AboutUpdateLook aboutUpdateLook(const UpdateStatus& status, const std::optional<tolva::Date>& lastCheck);

// The About window's update section: it follows the update checker's status while it exists.
class AboutUpdate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppUpdater* updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(bool releaseShown READ releaseShown NOTIFY lookChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY lookChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY lookChanged)
    Q_PROPERTY(bool showsStatusButton READ showsStatusButton NOTIFY lookChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY lookChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY lookChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY lookChanged)

public:
    explicit AboutUpdate(QObject* parent = nullptr) : QObject(parent) {}

    AppUpdater* updater() const { return updater_; }
    void setUpdater(AppUpdater* updater);
    const AboutUpdateLook& look() const { return look_; }
    bool releaseShown() const { return look_.releaseShown; }
    QString headline() const { return QString::fromStdString(look_.headline); }
    QString notes() const { return QString::fromStdString(look_.notes); }
    bool showsStatusButton() const { return look_.showsStatusButton; }
    QString statusLine() const { return QString::fromStdString(look_.statusLine); }
    bool checking() const { return look_.checking; }
    QString buttonTitle() const { return QString::fromStdString(look_.buttonTitle); }

    // Downloads the release on offer; nothing when none is.
    Q_INVOKABLE void download();
    Q_INVOKABLE void check();

Q_SIGNALS:
    void updaterChanged();
    void lookChanged();

private:
    void refresh();

    QPointer<AppUpdater> updater_;
    AboutUpdateLook look_;
};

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
