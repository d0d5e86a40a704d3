#include "mainwindow/ProtectionCardState.h"

#include <utility>

#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "foundation/RawValue.h"
#include "locale/Locale.h"
#include "rules/RuleStore.h"

namespace sentora {

ProtectionCardState::ProtectionCardState(QObject* parent)
    : QObject(parent), look_(protectionCardLook(inputs_, tolva::Locale::current())) {}

void ProtectionCardState::setFirewall(Firewall* firewall) {
    if (firewall_ || !firewall) return;
    firewall_ = firewall;
    // Every change of the settings records reaches the protection status too.
    connect(firewall, &Firewall::protectionChanged, this, &ProtectionCardState::readServices);
    connect(firewall, &Firewall::busyChanged, this, &ProtectionCardState::readServices);
    connect(firewall, &Firewall::extensionStateChanged, this, &ProtectionCardState::readServices);
    Q_EMIT servicesChanged();
    readServices();
}

void ProtectionCardState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    // The counts move with the store's second, with every other live figure: one frame a second
    // under traffic, not one a batch. A clear shows at once.
    connect(connections, &ConnectionStore::secondTicked, this, &ProtectionCardState::readCounts);
    connect(connections, &ConnectionStore::totalEventsChanged, this, [this] {
        if (connections_->totalEvents() == 0) readCounts();
    });
    Q_EMIT servicesChanged();
    readServices();
}

void ProtectionCardState::readCounts() {
    countsRead_ = true;
    readServices();
}

void ProtectionCardState::readServices() {
    if (!firewall_ || !connections_) return;
    auto inputs = inputs_;
    inputs.status = firewall_->protectionStatus();
    inputs.firewallOn = firewall_->firewallEnabled();
    inputs.killSwitchOn = firewall_->killSwitch();
    inputs.busy = firewall_->busy();
    inputs.link = firewall_->extensionState();
    // The protection status follows every batch; the counts only the second, or a clear.
    if (std::exchange(countsRead_, false) || !countsShown_) {
        inputs.connections = connections_->totalConnections();
        inputs.blocked = connections_->totalBlocked();
        countsShown_ = true;
    }
    if (inputs == inputs_) return;
    inputs_ = inputs;
    Q_EMIT inputsChanged();
    refresh();
}

QString ProtectionCardState::status() const {
    const auto name = tolva::rawValue(inputs_.status);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString ProtectionCardState::toneName(Tone tone) {
    switch (tone) {
        case Tone::success: return QStringLiteral("success");
        case Tone::warning: return QStringLiteral("warning");
        case Tone::danger: return QStringLiteral("danger");
        case Tone::textPrimary: return QStringLiteral("textPrimary");
        case Tone::textTertiary: break;
    }
    return QStringLiteral("textTertiary");
}

void ProtectionCardState::refresh() {
    auto look = protectionCardLook(inputs_, tolva::Locale::current());
    if (look == look_) return;
    look_ = std::move(look);
    Q_EMIT lookChanged();
}

Firewall* ProtectionCardState::firewall() const { return firewall_; }

ConnectionStore* ProtectionCardState::connections() const { return connections_; }

}  // namespace sentora
