#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <span>
#include <vector>

#include "flow/FlowEvent.h"
#include "settings/FilterSettings.h"

namespace sentora {

class ConnectionStore;
class RuleStore;

// Programs launched from a removable drive are denied outright at the levels whose policy
// blocks external drives; the filter does the denying, these say whether it is in force and
// which connections it denied lately.
namespace USBProtection {

bool inForce(const tolva::FilterSettings& settings);
// The events the external-drive reason blocked, in the order given.
std::vector<tolva::FlowEvent> recentBlocks(std::span<const tolva::FlowEvent> events);

}  // namespace USBProtection

// What the USB chip and its sheet show, following the security level and the new events.
class USBProtectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")

    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString hoverHelp READ hoverHelp NOTIFY enabledChanged)
    // Maps of app and destination, oldest first.
    Q_PROPERTY(QVariantList blocked READ blocked NOTIFY blockedChanged)

public:
    explicit USBProtectionState(QObject* parent = nullptr) : QObject(parent) {}

    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);

    bool enabled() const;
    QString hoverHelp() const;
    QVariantList blocked() const;

Q_SIGNALS:
    void servicesChanged();
    void enabledChanged();
    void blockedChanged();

private:
    QPointer<RuleStore> rules_;
    QPointer<ConnectionStore> connections_;
};

}  // namespace sentora
