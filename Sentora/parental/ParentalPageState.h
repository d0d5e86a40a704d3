#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace sentora {

class Firewall;
class RuleStore;
class Scheduler;
class ShieldService;

// What the Parental Controls page shows and what its switches do. Each value is read from the
// shield service, the rule store and the firewall when asked, and its change signal is wired to
// every input it reads.
class ParentalPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ShieldService* shields READ shields WRITE setShields NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("parental/ShieldService.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")

    // Protection is off: the switches wait, and the banner offers to turn it on.
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool childSafetyOn READ childSafetyOn NOTIFY choicesChanged)
    Q_PROPERTY(bool safariOnly READ safariOnly NOTIFY choicesChanged)
    // Maps of shield, name, blurb, symbol, glow, on, blocked, list, spinner and failedNote, in the
    // shields' order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    // Maps of symbol, name, licence and homepage (empty for the list built in), one a list.
    Q_PROPERTY(QVariantList sources READ sources CONSTANT)

public:
    explicit ParentalPageState(QObject* parent = nullptr) : QObject(parent) {}

    ShieldService* shields() const;
    void setShields(ShieldService* shields);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    Firewall* firewall() const;
    void setFirewall(Firewall* firewall);
    Scheduler* scheduler() const;
    void setScheduler(Scheduler* scheduler);

    bool paused() const;
    bool busy() const;
    bool childSafetyOn() const;
    bool safariOnly() const;
    QVariantList tiles() const;
    QString lastError() const;
    QVariantList sources() const;

    // `shield` is the shield's raw value.
    Q_INVOKABLE void setShield(const QString& shield, bool on);
    Q_INVOKABLE void setChildSafety(bool on);
    Q_INVOKABLE void setSafariOnly(bool on);
    Q_INVOKABLE void turnProtectionOn();

Q_SIGNALS:
    void servicesChanged();
    void pausedChanged();
    void busyChanged();
    void choicesChanged();
    void tilesChanged();
    void lastErrorChanged();

private:
    void everythingChanged();

    QPointer<ShieldService> shields_;
    QPointer<RuleStore> rules_;
    QPointer<Firewall> firewall_;
    QPointer<Scheduler> scheduler_;
};

}  // namespace sentora
