#pragma once

#include "assistant/AIEngine.h"

namespace sentora {

// An engine that talks to no server: it shows the readiness it is given and answers nothing.
// For still pictures, and for runs that must not reach the model server.
class StillAIEngine final : public AIEngine {
public:
    // AIEngine
    void refreshStatus() override {}
    void pullModel() override {}
    void ask(std::string, std::string, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }

    // Shows the server at `setup`, and a download in the given state.
    void show(std::optional<tolva::Ollama::Setup> setup, bool pulling = false,
              std::optional<double> progress = std::nullopt, std::optional<std::string> error = std::nullopt) {
        const bool ready = setup && setup->kind() == tolva::Ollama::Setup::Kind::ready;
        setOllama(std::move(setup));
        setState(ready ? State::ready() : State::unsupported());
        setPulling(pulling);
        setPullProgress(progress);
        setPullError(std::move(error));
    }
};

}  // namespace sentora
