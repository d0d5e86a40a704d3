/*
 * Turns the update checker's status into what the About window shows, and chooses the credit for
 * the city database. On each statusChanged, and when the updater is replaced, refresh builds a
 * complete AboutUpdateLook and announces it only if it differs from the last. The buttons act
 * through the same updater, so their effect comes back by the same path.
 */
#include "mainwindow/AboutUpdate.h"

#include <QDateTime>
#include <QLocale>

#include "foundation/Localization.h"

namespace sentora {
namespace {

// The status strip's sentence. The full status view with its badge and relative times belongs
// to the updates' own page; this strip only says where the checker stands.
std::string statusLine(const UpdateStatus& status, const std::optional<tolva::Date>& lastCheck) {
    using State = UpdateStatus::State;
    switch (status.state) {
        case State::available: return tolva::localized("A new version is ready.");
        case State::downloading: return tolva::localized("Downloading…");
        // The checker's own text is shown as it stands.
        case State::failed: return status.failure;
        case State::checking: return tolva::localized("Checking…");
        case State::upToDate: return tolva::localized("You have the latest version.");
        // Only the idle state goes on to the time of the last check.
        case State::idle: break;
    }
    if (!lastCheck) return tolva::localized("Not checked yet");
    // Seconds become whole milliseconds, the rest cut off: 12.3456 gives 12345.
    const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(lastCheck->secondsSince1970 * 1000));
    return tolva::localizedFormat("Last checked %@", {QLocale().toString(when, QLocale::ShortFormat).toStdString()});
}

}  // namespace

AboutUpdateLook aboutUpdateLook(const UpdateStatus& status, const std::optional<tolva::Date>& lastCheck) {
    AboutUpdateLook look;
    look.statusLine = statusLine(status, lastCheck);
    look.checking = status.state == UpdateStatus::State::checking;
    look.buttonTitle = tolva::localized(look.checking ? "Checking…" : "Check for Updates");
    // Both are needed: an available state without a release keeps the status strip and its button.
    if (status.state == UpdateStatus::State::available && status.release) {
        look.releaseShown = true;
        look.showsStatusButton = false;
        look.headline = releaseHeadline(*status.release, status.kind);
        look.notes = status.release->notes;
    }
    return look;
}

void AboutUpdate::setUpdater(AppUpdater* updater) {
    if (updater == updater_) return;
    // The old updater must be let go first, or its changes would go on triggering refresh.
    if (updater_) disconnect(updater_, nullptr, this, nullptr);
    updater_ = updater;
    if (updater_) connect(updater_, &AppUpdater::statusChanged, this, &AboutUpdate::refresh);
    Q_EMIT updaterChanged();
    // The signal reports only later changes, so the present status is read at once.
    refresh();
}

void AboutUpdate::refresh() {
    // Without an updater the default look stands: no release, and an empty status line and button
    // title.
    AboutUpdateLook look;
    if (updater_) look = aboutUpdateLook(updater_->status(), updater_->lastCheck());
    if (look == look_) return;
    look_ = std::move(look);
    Q_EMIT lookChanged();
}

void AboutUpdate::download() {
    if (!updater_) return;
    // The status is asked for anew instead of relying on look_, which does not hold the release
    // itself.
    const auto status = updater_->status();
    if (status.state == UpdateStatus::State::available && status.release) updater_->download(*status.release);
}

void AboutUpdate::check() {
    // A check already shown as running is not started twice. The empty callback is enough because
    // the result arrives through statusChanged.
    if (updater_ && !look_.checking) updater_->check([] {});
}

std::optional<GeoCredit> geoCredit(const std::optional<std::string>& cityDatabaseType) {
    if (!cityDatabaseType) return std::nullopt;
    if (cityDatabaseType->starts_with("GeoLite2")) {
        return GeoCredit{
            tolva::localized("IP Geolocation by MaxMind"), "https://www.maxmind.com",
            tolva::localized("This product includes GeoLite2 data created by MaxMind, licensed under CC BY-SA 4.0.")};
    }
    if (cityDatabaseType->starts_with("DBIP")) {
        return GeoCredit{tolva::localized("IP Geolocation by DB-IP"), "https://db-ip.com",
                         tolva::localized("DB-IP “IP to City Lite” is licensed under CC BY 4.0.")};
    }
    // An unknown type gets no credit, and geoShown is then false.
    return std::nullopt;
}

void AboutCredits::setCityDatabase(const QString& type) {
    if (type == cityDatabase_) return;
    cityDatabase_ = type;
    // Worked out once per change of type; the property getters only read the stored result.
    geo_ = geoCredit(type.isEmpty() ? std::nullopt : std::optional(type.toStdString()));
    Q_EMIT creditsChanged();
}

}  // namespace sentora
