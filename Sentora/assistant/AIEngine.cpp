/*
 * Holds the state shared by assistant engines and announces its changes. Subclasses report through
 * the protected setters, which store a value and signal only if it differs from the current one.
 */
#include "assistant/AIEngine.h"

#include "foundation/AssignIfChanged.h"

namespace sentora {

using tolva::assignIfChanged;

double AIEngine::stateProgress() const {
    const auto* downloading = std::get_if<State::Downloading>(&state_.value());
    return downloading ? downloading->progress : 0;
}

QString AIEngine::stateMessage() const {
    const auto* failed = std::get_if<State::Failed>(&state_.value());
    return failed ? QString::fromStdString(failed->message) : QString();
}

void AIEngine::setState(State state) {
    // Readiness is read before the assignment because it may depend on the state about to be
    // replaced.
    const bool wasReady = isReady();
    if (!assignIfChanged(state_, std::move(state))) return;
    Q_EMIT stateChanged();
    // Download progress moving from 0.2 to 0.3 signals a state change but skips this callback,
    // since readiness stays the same.
    if (wasReady != isReady() && onReadyChanged) onReadyChanged();
}

void AIEngine::setOllama(std::optional<tolva::Ollama::Setup> setup) {
    if (assignIfChanged(ollama_, std::move(setup))) Q_EMIT ollamaChanged();
}

void AIEngine::setPulling(bool pulling) {
    if (assignIfChanged(pulling_, pulling)) Q_EMIT pullingChanged();
}

void AIEngine::setPullProgress(std::optional<double> progress) {
    if (assignIfChanged(pullProgress_, progress)) Q_EMIT pullProgressChanged();
}

void AIEngine::setPullError(std::optional<std::string> error) {
    if (assignIfChanged(pullError_, std::move(error))) Q_EMIT pullErrorChanged();
}

}  // namespace sentora
