#pragma once

#include "link/ExtensionClient.h"

namespace sentora {

class Autopilot;
class ConnectionStore;
class RuleStore;

// The connection prompts from the filter, answered by the autopilot or by the user. Each reply
// is called at most once; one that is dropped reaches the filter as an error, so the filter
// applies its own default (a prompt is never answered "allow" for want of an answer).
class PromptQueue {
public:
    virtual ~PromptQueue() = default;

    virtual void enqueue(const tolva::PromptRequest& request, ExtensionClient::AnswerReply reply) = 0;

    // The services it consults; held, not owned.
    virtual void setServices(RuleStore* rules, ConnectionStore* connections, Autopilot* autopilot) = 0;
};

}  // namespace sentora
