#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace sentora {

class ActivityManager;
class Scheduler;

// What the "What are you doing?" card shows and does: the running session, the four profiles and
// the hint about the do-not-disturb programs.
class ActivityProfilesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ActivityManager* activity READ activity WRITE setActivity NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("parental/ActivityManager.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")

    // Empty without a session; else symbol, tint, title and endLine.
    Q_PROPERTY(QVariantMap session READ session NOTIFY sessionChanged)
    // Maps of profile, symbol, tint, title, text and selected, in the profiles' order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY sessionChanged)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY hintChanged)

public:
    explicit ActivityProfilesState(QObject* parent = nullptr) : QObject(parent) {}

    ActivityManager* activity() const;
    void setActivity(ActivityManager* activity);
    Scheduler* scheduler() const;
    void setScheduler(Scheduler* scheduler);

    QVariantMap session() const;
    QVariantList profiles() const;
    bool hintShown() const;

    // A tap on a tile: true when the duration dialog is to open; the running profile's tile stops
    // its session at once instead.
    Q_INVOKABLE bool tap(const QString& profile);
    // "Start <title>".
    Q_INVOKABLE QString dialogTitle(const QString& profile) const;
    Q_INVOKABLE QString dialogMessage(const QString& profile) const;
    // `seconds` from now, or until stopped when 0.
    Q_INVOKABLE void startFor(const QString& profile, double seconds);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openShortcuts();

    static QColor tintOf(int profileIndex);

Q_SIGNALS:
    void servicesChanged();
    void sessionChanged();
    void hintChanged();

private:
    QPointer<ActivityManager> activity_;
    QPointer<Scheduler> scheduler_;
};

}  // namespace sentora
