#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "places/TrustedWifiLook.h"

namespace sentora {

class ProfileManager;
class RuleStore;

// What the Trusted Wi-Fi chip and sheet show: the trust check's state, read from the places
// service and the switch in the application settings, and the card's one action.
class TrustedWifiState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ProfileManager* profiles READ profiles WRITE setProfiles NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_MOC_INCLUDE("places/ProfileManager.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(QColor chipColor READ chipColor NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor circleColor READ circleColor NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(QString button READ button NOTIFY changed)
    Q_PROPERTY(bool buttonPrimary READ buttonPrimary NOTIFY changed)

public:
    explicit TrustedWifiState(QObject* parent = nullptr) : QObject(parent) {}

    ProfileManager* profiles() const;
    RuleStore* rules() const;
    // Each set once.
    void setProfiles(ProfileManager* profiles);
    void setRules(RuleStore* rules);

    WifiTrustStatus status() const;
    const TrustedWifiLook::Look& look() const { return look_; }
    QColor chipColor() const;
    QString help() const;
    QString icon() const;
    QColor circleColor() const;
    QString title() const;
    QString line() const;
    QString button() const;
    bool buttonPrimary() const { return look_.primary; }

    // The card's button: trusts the access point, turns the check on or looks again.
    Q_INVOKABLE void act();

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    void refresh();

    QPointer<ProfileManager> profiles_;
    QPointer<RuleStore> rules_;
    TrustedWifiLook::Look look_ = TrustedWifiLook::look(WifiTrustStatus::disabled());
};

}  // namespace sentora
