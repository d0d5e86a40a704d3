#include "controlcenter/AskBoxState.h"

namespace sentora {

void AskBoxState::setCommandCenter(CommandCenter* commands) {
    if (commands_ || !commands) return;
    attach(*commands);
}

void AskBoxState::attach(CommandCenter& commands) {
    if (commands_) disconnect(commands_, nullptr, this, nullptr);
    commands_ = &commands;
    connect(&commands, &CommandCenter::changed, this, &AskBoxState::commandCenterChanged);
    Q_EMIT commandCenterChanged();
}

void AskBoxState::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    Q_EMIT textChanged();
}

QString AskBoxState::planSummary() const {
    return hasPlan() ? QString::fromStdString(commands_->pending()->summary) : QString();
}

QString AskBoxState::message() const {
    return commands_ && commands_->message() ? QString::fromStdString(*commands_->message()) : QString();
}

void AskBoxState::send() {
    if (!commands_ || !canSend()) return;
    commands_->submit(text_.toStdString());
}

void AskBoxState::apply() {
    if (!commands_) return;
    commands_->apply();
    setText({});
}

void AskBoxState::cancel() {
    if (commands_) commands_->cancel();
}

}  // namespace sentora
