/*
 * Gives QML two objects to bind to, both fed by an AppUpdater that they watch but don't own. The
 * first holds a complete look for the status chip, computed in one go, and its getters just read
 * from that copy. The second holds the release on offer and passes the automatic choice through to
 * the updater. Getters never ask for a new status, so what they return is as of the last refresh,
 * and the change signals tell bindings when to read again.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "scheduling/Scheduler.h"
#include "settings/AppUpdater.h"
#include "updates/UpdateStatusLook.h"

namespace sentora {

// The update status chip's state: its look for the updater's status and last check, and its
// check button. Follows the updater while it exists.
class UpdateStatusState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppUpdater* updater READ updater WRITE setUpdater NOTIFY servicesChanged)
    // The clock that "Last checked …" is measured on.
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY lookChanged)
    Q_PROPERTY(QString state READ state NOTIFY lookChanged)
    Q_PROPERTY(QString mascot READ mascot NOTIFY lookChanged)
    Q_PROPERTY(QColor badgeTint READ badgeTint NOTIFY lookChanged)
    Q_PROPERTY(QString glyph READ glyph NOTIFY lookChanged)
    Q_PROPERTY(int glyphSize READ glyphSize NOTIFY lookChanged)
    Q_PROPERTY(QColor glyphColor READ glyphColor NOTIFY lookChanged)
    Q_PROPERTY(QString sentence READ sentence NOTIFY lookChanged)
    Q_PROPERTY(QColor sentenceColor READ sentenceColor NOTIFY lookChanged)
    Q_PROPERTY(bool shimmer READ shimmer NOTIFY lookChanged)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY lookChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY lookChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY lookChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY lookChanged)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY lookChanged)
    Q_MOC_INCLUDE("scheduling/Scheduler.h")

public:
    explicit UpdateStatusState(QObject* parent = nullptr) : QObject(parent) {}

    // Null when none is set, and also once the updater has been destroyed.
    AppUpdater* updater() const { return updater_; }
    void setUpdater(AppUpdater* updater);
    Scheduler* scheduler() const { return scheduler_; }
    void setScheduler(Scheduler* scheduler);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);

    // The whole look at once for C++ callers; the getters below convert its std::string fields to
    // QString for QML.
    const UpdateStatusLook& look() const { return look_; }
    QString state() const { return QString::fromStdString(look_.state); }
    QString mascot() const { return QString::fromStdString(look_.mascot); }
    QColor badgeTint() const { return look_.badgeTint; }
    QString glyph() const { return QString::fromStdString(look_.glyph); }
    int glyphSize() const { return look_.glyphSize; }
    QColor glyphColor() const { return look_.glyphColor; }
    QString sentence() const { return QString::fromStdString(look_.sentence); }
    QColor sentenceColor() const { return look_.sentenceColor; }
    bool shimmer() const { return look_.shimmer; }
    bool progressShown() const { return look_.progressShown; }
    double fraction() const { return look_.fraction; }
    bool checking() const { return look_.checking; }
    QString buttonTitle() const { return QString::fromStdString(look_.buttonTitle); }
    bool buttonEnabled() const { return look_.buttonEnabled; }

    // The check button: nothing while it is disabled.
    Q_INVOKABLE void check();

Q_SIGNALS:
    // Covers both the updater and the scheduler, so a change of either makes bindings read both
    // again.
    void servicesChanged();
    // One signal for all look properties and reduceMotion: a binding may be told to read again
    // although its own value is unchanged.
    void lookChanged();

private:
    // Rebuilds the look from the updater, the clock and the motion setting. Anything that changes
    // one of these has to call it, or the chip keeps its old look.
    void refresh();

    // QPointer becomes null by itself when the object is destroyed, so the null tests before each
    // use also cover an updater that went away first.
    QPointer<AppUpdater> updater_;
    QPointer<Scheduler> scheduler_;
    bool reduceMotion_ = false;
    // The default look until an updater is set; refresh returns to it when the updater is null.
    UpdateStatusLook look_;
};

// The release on offer, where the Updates section and the About window show it, and the choice
// of checking by itself.
class UpdatesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppUpdater* updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(bool releaseShown READ releaseShown NOTIFY offerChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY offerChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY offerChanged)
    // Checks once a day by itself; false: only when the user asks.
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY modeChanged)

public:
    explicit UpdatesState(QObject* parent = nullptr) : QObject(parent) {}

    AppUpdater* updater() const { return updater_; }
    void setUpdater(AppUpdater* updater);
    // When false, headline and notes are empty strings.
    bool releaseShown() const { return release_.has_value(); }
    QString headline() const;
    QString notes() const;
    // Also true without an updater, so a switch bound to it shows as on.
    bool automatic() const;
    // Without an updater the choice is dropped, not remembered for one set later.
    void setAutomatic(bool automatic);

    // Downloads the release on offer; nothing when none is.
    Q_INVOKABLE void download();

Q_SIGNALS:
    void updaterChanged();
    void offerChanged();
    // Sent when another updater is set, and relayed whenever the current one reports a new mode.
    void modeChanged();

private:
    // Takes over the updater's release while its state is available and drops it otherwise.
    void refresh();

    QPointer<AppUpdater> updater_;
    // A copy of the release, so headline and notes can be read without asking the updater.
    std::optional<tolva::AppRelease> release_;
    // Goes with the release and shapes its headline; back to fix when there is no offer.
    tolva::AppVersion::Kind kind_ = tolva::AppVersion::Kind::fix;
};

}  // namespace sentora
