#pragma once

#include "prompts/PromptQueue.h"

namespace sentora {

// Prompts before the prompt window is built: every ask goes unanswered, so the filter applies
// its own default action.
class UnansweredPromptQueue final : public PromptQueue {
public:
    // PromptQueue
    void enqueue(const tolva::PromptRequest&, ExtensionClient::AnswerReply) override {}
    void setServices(RuleStore*, ConnectionStore*, Autopilot*) override {}
};

}  // namespace sentora
