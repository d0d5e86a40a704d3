/*
 * Works out from the security policy whether external drives are blocked, and picks out the events
 * blocked for that reason. USBProtectionState stores no results: enabled, hoverHelp and blocked
 * compute them from the two stores on each read. Its setters tie the stores' change signals to its
 * own, so that QML bindings know when to read again.
 */
#include "lan/USBProtection.h"

#include <QVariantMap>

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "rules/RuleStore.h"
#include "security/SecurityPolicy.h"

namespace sentora {

bool USBProtection::inForce(const tolva::FilterSettings& settings) {
    return tolva::policy(settings.securityLevel).blockExternalDrives;
}

std::vector<tolva::FlowEvent> USBProtection::recentBlocks(std::span<const tolva::FlowEvent> events) {
    constexpr auto reason = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::externalDrive);
    std::vector<tolva::FlowEvent> blocked;
    for (const auto& event : events) {
        // Both tests are needed: an event blocked under another rule is left out, and so is one
        // that carries this ID with a different kind.
        if (event.kind == tolva::FlowEvent::Kind::blocked && event.matchedRuleID == reason) blocked.push_back(event);
    }
    return blocked;
}

RuleStore* USBProtectionState::rules() const { return rules_; }

ConnectionStore* USBProtectionState::connections() const { return connections_; }

void USBProtectionState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    // Without this, later changes in the old store would still raise enabledChanged here. rules_
    // is a QPointer, so a store that was already destroyed reads as null and is skipped.
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) connect(rules_, &RuleStore::filterSettingsChanged, this, &USBProtectionState::enabledChanged);
    Q_EMIT servicesChanged();
    Q_EMIT enabledChanged();
}

void USBProtectionState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    if (connections_) disconnect(connections_, nullptr, this, nullptr);
    connections_ = connections;
    if (connections_) connect(connections_, &ConnectionStore::recentChanged, this, &USBProtectionState::blockedChanged);
    Q_EMIT servicesChanged();
    Q_EMIT blockedChanged();
}

bool USBProtectionState::enabled() const { return rules_ && USBProtection::inForce(rules_->filterSettings()); }

QString USBProtectionState::hoverHelp() const {
    return QString::fromStdString(
        enabled()
            ? tolva::localized("USB Network Protection is on \u2014 apps from an external drive are denied outright")
            : tolva::localized("USB Network Protection is off \u2014 apps from an external drive still ask, "
                               "like any other app"));
}

QVariantList USBProtectionState::blocked() const {
    QVariantList rows;
    if (!connections_) return rows;
    const auto events = connections_->recentEvents();
    for (const auto& event : USBProtection::recentBlocks(events)) {
        const auto& host = event.host();
        // An event without a host shows its remote IP instead, so the row still names a
        // destination.
        const auto& destination = host ? *host : event.remoteIP;
        rows.append(QVariantMap{{"app", QString::fromStdString(event.app.displayName())},
                                {"destination", QString::fromStdString(destination)}});
    }
    return rows;
}

}  // namespace sentora
