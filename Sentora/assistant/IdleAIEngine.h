#pragma once

#include "assistant/AIEngine.h"

namespace sentora {

// The assistant's engine before it is built: no model server is looked for.
class IdleAIEngine final : public AIEngine {
public:
    // AIEngine
    bool isTranslated() const override { return false; }
    void refreshStatus() override {}
    bool isReady() const override { return false; }
    void pullModel() override {}
    void ask(std::string, std::string, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
};

}  // namespace sentora
