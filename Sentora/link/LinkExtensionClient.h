#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "PeerRequirement.h"
#include "link/ExtensionClient.h"

namespace sentora {

class GuiQueue;
class Scheduler;

// The filter link over the filter's service socket: it connects, proves the peer is the filter
// program, registers, and carries the filter's events and asks to the GUI thread. A lost link is
// opened again after a fixed wait on the continuous clock, without end, and registers again.
//
// Payloads are decoded on the link's own thread; only decoded batches and asks reach the GUI
// thread. Batches waiting for a busy GUI thread are bounded (the oldest give way); asks are
// never dropped, and each is answered at most once, on the connection it came in on: an answer
// given after that connection ended goes nowhere.
class LinkExtensionClient final : public ExtensionClient {
public:
    struct Configuration {
        std::filesystem::path socketPath;
        tolva::platform::PeerRequirement filter;
        double reconnectDelay = 3;
        // About two seconds of the filter's busiest flow of batches.
        std::size_t maxWaitingBatches = 20;
    };

    // The socket of this build's filter service (in the folder the environment names).
    static std::filesystem::path defaultSocketPath();

    // `scheduler` outlives the client; `gui` runs the link's deliveries on the GUI thread, the
    // thread every member is called on.
    LinkExtensionClient(Configuration configuration, Scheduler& scheduler, std::shared_ptr<GuiQueue> gui);
    ~LinkExtensionClient() override;

    // ExtensionClient
    LinkState state() const override;
    void connect() override;
    void sendRules(std::span<const tolva::Rule> rules) override;
    void sendSettings(const tolva::FilterSettings& settings) override;
    void sendEncodedSettings(std::vector<std::uint8_t> payload) override;
    void sendShields(std::vector<std::uint8_t> shieldFile) override;

    // Whether a connection exists (opening, or open); sends go out only then.
    bool hasConnection() const;
    // Event batches that gave way to newer ones while the GUI thread was busy.
    std::uint64_t droppedEvents() const;

private:
    struct Core;
    class Inbox;
    std::shared_ptr<Core> core_;
};

}  // namespace sentora
