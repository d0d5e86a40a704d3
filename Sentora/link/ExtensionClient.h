#pragma once

#include <functional>
#include <span>
#include <vector>

#include "link/LinkState.h"
#include "prompts/PromptAnswer.h"

namespace tolva {
struct FilterSettings;
struct FilterStatus;
struct FlowEvent;
struct PromptRequest;
struct Rule;
}  // namespace tolva

namespace sentora {

// The application's end of the link to the filter. Every callback is delivered on the GUI
// thread; a batch or an ask that does not decode is never delivered (an ask is then answered
// with an error, so the filter applies its own default).
class ExtensionClient {
public:
    using Events = std::vector<tolva::FlowEvent>;
    using AnswerReply = std::move_only_function<void(const tolva::PromptAnswer&)>;

    virtual ~ExtensionClient() = default;

    virtual LinkState state() const = 0;
    // Opens the link and registers; nothing when a connection exists. Reconnects by itself
    // after a loss.
    virtual void connect() = 0;
    // Each send does nothing while the link is down.
    virtual void sendRules(std::span<const tolva::Rule> rules) = 0;
    virtual void sendSettings(const tolva::FilterSettings& settings) = 0;
    // The settings already encoded as their JSON, as `sendSettings` would encode them.
    virtual void sendEncodedSettings(std::vector<std::uint8_t> payload) = 0;
    virtual void sendShields(std::vector<std::uint8_t> shieldFile) = 0;

    std::function<void(Events)> onEvents;
    std::function<void(const tolva::PromptRequest&, AnswerReply)> onAsk;
    std::function<void(LinkState)> onState;
    std::function<void()> onRegistered;
    // What the filter says it cannot see, after each registration.
    std::function<void(const tolva::FilterStatus&)> onStatus;
    // Flow events that never arrived, as they are counted: those that gave way in the filter
    // while this application was connected, and those that gave way here while the GUI thread
    // was too busy to take them.
    std::function<void(std::uint64_t lost)> onEventsLost;
};

}  // namespace sentora
