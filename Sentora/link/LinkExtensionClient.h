#pragma once

#include <filesystem>
#include <memory>

#include "PeerRequirement.h"
#include "link/ExtensionClient.h"
#include "scheduling/Scheduler.h"

namespace sentora {

// The filter link over the filter's service socket: it connects, proves the peer is the filter
// program, registers, and carries the filter's events and asks to the GUI thread. A lost link
// is opened again after a short wait, and registers again.
class LinkExtensionClient final : public ExtensionClient {
public:
    struct Configuration {
        std::filesystem::path socketPath;
        tolva::platform::PeerRequirement filter;
        double reconnectDelay = 2;
    };

    // The socket of this build's filter service (in the folder the environment names).
    static std::filesystem::path defaultSocketPath();

    // `scheduler` outlives the client. Needs a running Qt application.
    LinkExtensionClient(Configuration configuration, Scheduler& scheduler);
    ~LinkExtensionClient() override;

    // ExtensionClient
    LinkState state() const override;
    void connect() override;
    void sendRules(std::span<const tolva::Rule> rules) override;
    void sendSettings(const tolva::FilterSettings& settings) override;
    void sendShields(std::vector<std::uint8_t> shieldFile) override;

private:
    struct Core;
    class Inbox;
    std::shared_ptr<Core> core_;
};

}  // namespace sentora
