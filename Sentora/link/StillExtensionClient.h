#pragma once

#include "link/ExtensionClient.h"

namespace sentora {

// A filter link that never opens: it shows a fixed state and sends nothing. For still drawings
// of the application.
class StillExtensionClient final : public ExtensionClient {
public:
    explicit StillExtensionClient(LinkState state) : state_(state) {}

    // ExtensionClient
    LinkState state() const override { return state_; }
    void connect() override {}
    void sendRules(std::span<const tolva::Rule>) override {}
    void sendSettings(const tolva::FilterSettings&) override {}
    void sendEncodedSettings(std::vector<std::uint8_t>) override {}
    void sendShields(std::vector<std::uint8_t>) override {}

private:
    LinkState state_;
};

}  // namespace sentora
