/*
 * Holds the state of one typed order and turns it into texts for display. Each setter returns
 * early when the value is unchanged and otherwise stores it before emitting changed(), so a
 * listener that reads back sees the new state.
 */
#include "assistant/CommandCenter.h"

namespace sentora {

QString CommandCenter::planSummary() const { return pending_ ? QString::fromStdString(pending_->summary) : QString(); }

QStringList CommandCenter::planDetails() const {
    QStringList details;
    if (pending_) {
        for (const auto& detail : pending_->details) details.push_back(QString::fromStdString(detail));
    }
    return details;
}

QString CommandCenter::messageText() const { return message_ ? QString::fromStdString(*message_) : QString(); }

void CommandCenter::setThinking(bool thinking) {
    if (thinking_ == thinking) return;
    thinking_ = thinking;
    Q_EMIT changed();
}

void CommandCenter::setPending(std::optional<Plan> plan) {
    if (pending_ == plan) return;
    pending_ = std::move(plan);
    Q_EMIT changed();
}

void CommandCenter::setMessage(std::optional<std::string> message) {
    if (message_ == message) return;
    message_ = std::move(message);
    Q_EMIT changed();
}

// Emits without comparing, because the history grows even when the same request is applied twice.
void CommandCenter::recordApplied(std::string request) {
    history_.insert(history_.begin(), std::move(request));
    Q_EMIT changed();
}

}  // namespace sentora
