#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "mainwindow/ProtectionCardLook.h"

namespace sentora {

class ConnectionStore;
class Firewall;

// The protection card's look for QML. Given the firewall and the connection store, it follows
// the protection status, the firewall and kill-switch settings, the firewall's busy flag, the
// filter link and the connections counted (taken at the store's second). Every input reaches the
// look, which changes (and notifies) only when what it shows changes. Colours are the names of
// Theme's colours.
class ProtectionCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("firewall/Firewall.h")
    // The raw value of the protection status: "strong", "needsAttention", "off", "notRunning".
    Q_PROPERTY(QString status READ status NOTIFY inputsChanged)
    Q_PROPERTY(bool firewallOn READ firewallOn NOTIFY inputsChanged)
    Q_PROPERTY(bool killSwitchOn READ killSwitchOn NOTIFY inputsChanged)

    Q_PROPERTY(QString statusDot READ statusDot NOTIFY lookChanged)
    Q_PROPERTY(QString statusGlow READ statusGlow NOTIFY lookChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY lookChanged)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY lookChanged)
    Q_PROPERTY(bool orbEnabled READ orbEnabled NOTIFY lookChanged)
    Q_PROPERTY(QString killSwitchTitle READ killSwitchTitle NOTIFY lookChanged)
    Q_PROPERTY(QString killSwitchLine READ killSwitchLine NOTIFY lookChanged)
    Q_PROPERTY(QString linkDot READ linkDot NOTIFY lookChanged)
    Q_PROPERTY(QString linkText READ linkText NOTIFY lookChanged)
    Q_PROPERTY(QString counts READ counts NOTIFY lookChanged)
    Q_PROPERTY(QString countsHelp READ countsHelp NOTIFY lookChanged)

public:
    explicit ProtectionCardState(QObject* parent = nullptr);

    Firewall* firewall() const;
    ConnectionStore* connections() const;
    // Each set once; the card reads them once both are given.
    void setFirewall(Firewall* firewall);
    void setConnections(ConnectionStore* connections);

    QString status() const;
    bool firewallOn() const { return inputs_.firewallOn; }
    bool killSwitchOn() const { return inputs_.killSwitchOn; }

    const ProtectionCardLook& look() const { return look_; }
    QString statusDot() const { return toneName(look_.statusDot); }
    QString statusGlow() const { return toneName(look_.statusGlow); }
    QString statusTitle() const { return QString::fromStdString(look_.statusTitle); }
    bool switchEnabled() const { return look_.switchEnabled; }
    bool orbEnabled() const { return look_.orbEnabled; }
    QString killSwitchTitle() const { return toneName(look_.killSwitchTitle); }
    QString killSwitchLine() const { return QString::fromStdString(look_.killSwitchLine); }
    QString linkDot() const { return toneName(look_.linkDot); }
    QString linkText() const { return QString::fromStdString(look_.linkText); }
    QString counts() const { return QString::fromStdString(look_.counts); }
    QString countsHelp() const { return QString::fromStdString(look_.countsHelp); }

Q_SIGNALS:
    void servicesChanged();
    void inputsChanged();
    void lookChanged();

private:
    static QString toneName(Tone tone);
    void refresh();
    void readServices();
    void readCounts();

    QPointer<Firewall> firewall_;
    QPointer<ConnectionStore> connections_;
    ProtectionCardInputs inputs_;
    bool countsRead_ = false;   // the counts are due: the store's second, or a clear
    bool countsShown_ = false;  // the counts were read once both services came
    ProtectionCardLook look_;
};

}  // namespace sentora
