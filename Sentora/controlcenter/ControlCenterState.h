#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <vector>

#include "flow/FlowEvent.h"

namespace sentora {

class ConnectionStore;
class Firewall;
class RuleStore;
class Scheduler;

// What the control centre shows, read from the firewall and the stores while the panel is on
// screen (`live`), and what its controls do. Hidden, it reads nothing and follows nothing. Each group of values
// has its own change signal, wired to every input of the group.
class ControlCenterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)

    // The header: the status line, its colour's name in Theme, the score.
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY protectionChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY protectionChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY protectionChanged)
    // The name of the mascot picture for the current mode.
    Q_PROPERTY(QString mascot READ mascot NOTIFY protectionChanged)
    // The security mode's raw name, for the backdrop.
    Q_PROPERTY(QString level READ level NOTIFY protectionChanged)
    // The switches.
    Q_PROPERTY(bool firewallOn READ firewallOn NOTIFY protectionChanged)
    Q_PROPERTY(bool killSwitchOn READ killSwitchOn NOTIFY protectionChanged)
    Q_PROPERTY(QString protectionSubtitle READ protectionSubtitle NOTIFY protectionChanged)
    Q_PROPERTY(QString killSwitchSubtitle READ killSwitchSubtitle NOTIFY protectionChanged)

    // The traffic card: rates as text and the last 90 seconds as points between 0 and 1.
    Q_PROPERTY(QString bytesInText READ bytesInText NOTIFY trafficChanged)
    Q_PROPERTY(QString bytesOutText READ bytesOutText NOTIFY trafficChanged)
    Q_PROPERTY(QVariantList inSeries READ inSeries NOTIFY trafficChanged)
    Q_PROPERTY(QVariantList outSeries READ outSeries NOTIFY trafficChanged)

    // The counters, formatted for the locale.
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY countersChanged)
    Q_PROPERTY(QString appsText READ appsText NOTIFY countersChanged)
    Q_PROPERTY(QString toReviewText READ toReviewText NOTIFY countersChanged)
    Q_PROPERTY(QString serversText READ serversText NOTIFY countersChanged)

    // Recently blocked, newest first: maps of app, destination, allowed, help.
    Q_PROPERTY(QVariantList recent READ recent NOTIFY recentChanged)
    // How many it lists at most: the card keeps their room, so nothing below it moves as it fills.
    Q_PROPERTY(int recentLimit READ recentLimit CONSTANT)

public:
    explicit ControlCenterState(QObject* parent = nullptr);

    Firewall* firewall() const;
    ConnectionStore* connections() const;
    RuleStore* rules() const;
    Scheduler* scheduler() const;
    // Each set once.
    void setFirewall(Firewall* firewall);
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setScheduler(Scheduler* scheduler);
    bool live() const { return live_; }
    void setLive(bool live);

    QString statusTitle() const;
    QString statusTone() const;
    QString scoreText() const;
    QString mascot() const;
    QString level() const;
    bool firewallOn() const;
    bool killSwitchOn() const;
    QString protectionSubtitle() const;
    QString killSwitchSubtitle() const;

    QString bytesInText() const;
    QString bytesOutText() const;
    QVariantList inSeries() const;
    QVariantList outSeries() const;

    QString blockedText() const;
    QString appsText() const;
    QString toReviewText() const;
    QString serversText() const;

    QVariantList recent() const;
    static int recentLimit();
    // Lets the app of the recently blocked row reach its destination from now on.
    Q_INVOKABLE void allow(int row);

Q_SIGNALS:
    void servicesChanged();
    void liveChanged();
    void protectionChanged();
    void trafficChanged();
    void countersChanged();
    void recentChanged();

private:
    void follow();
    void readRecent();

    QPointer<Firewall> firewall_;
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<Scheduler> scheduler_;
    bool live_ = false;
    std::vector<QMetaObject::Connection> following_;
    std::vector<tolva::FlowEvent> recent_;
    // Keys allowed from this panel; kept while the panel lives.
    QSet<QString> allowed_;
};

}  // namespace sentora
