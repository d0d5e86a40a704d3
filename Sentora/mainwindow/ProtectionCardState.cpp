#include "mainwindow/ProtectionCardState.h"

#include "connections/ConnectionStore.h"
#include "foundation/RawValue.h"
#include "locale/Locale.h"
#include "rules/RuleStore.h"

namespace sentora {

ProtectionCardState::ProtectionCardState(QObject* parent)
    : QObject(parent), look_(protectionCardLook(inputs_, tolva::Locale::current())) {}

void ProtectionCardState::setModel(AppModel* model) {
    if (model_ || !model) return;
    model_ = model;
    // Every change of the settings records reaches the protection status too.
    connect(model, &AppModel::protectionChanged, this, &ProtectionCardState::readModel);
    connect(model, &AppModel::busyChanged, this, &ProtectionCardState::readModel);
    connect(model, &AppModel::extensionStateChanged, this, &ProtectionCardState::readModel);
    connect(&model->connections(), &ConnectionStore::totalEventsChanged, this, &ProtectionCardState::readModel);
    connect(&model->connections(), &ConnectionStore::totalBlockedChanged, this, &ProtectionCardState::readModel);
    Q_EMIT modelChanged();
    readModel();
}

void ProtectionCardState::readModel() {
    auto inputs = inputs_;
    inputs.status = model_->protectionStatus();
    inputs.firewallOn = model_->rules().appSettings().firewallEnabled;
    inputs.killSwitchOn = model_->rules().filterSettings().killSwitch;
    inputs.busy = model_->busy();
    inputs.link = model_->extensionState();
    inputs.flowsSeen = model_->connections().totalEvents();
    inputs.flowsBlocked = model_->connections().totalBlocked();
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

}  // namespace sentora
