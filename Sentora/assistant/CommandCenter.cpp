#include "assistant/CommandCenter.h"

namespace sentora {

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

}  // namespace sentora
