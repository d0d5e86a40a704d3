#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "assistant/AIEngine.h"
#include "foundation/URL.h"

namespace tolva {
class HTTPClient;
class WorkerPool;
namespace platform {
class LoopbackListeners;
}
}  // namespace tolva

namespace sentora {

class GuiQueue;

// The assistant's engine over the local model server. Every request runs on a worker thread of
// its own, so a slow server never holds the GUI thread, and comes back through the GUI queue.
// Refreshes and asks are not serialised: the last refresh to finish sets the state.
class OllamaEngine final : public AIEngine {
public:
    // The longest the server may stay silent on a question.
    static constexpr std::chrono::milliseconds chatTimeout{90'000};

    struct Configuration {
        std::shared_ptr<tolva::HTTPClient> http;
        std::shared_ptr<const tolva::platform::LoopbackListeners> listeners;
        tolva::URL base;
        // Whether the server is installed; asked on a worker thread.
        std::function<bool()> installed;
        // Starts the installed server program, on the GUI thread.
        std::function<void()> startServer;
        std::chrono::milliseconds chatTimeout = OllamaEngine::chatTimeout;
    };

    OllamaEngine(Configuration configuration, std::shared_ptr<GuiQueue> gui, QObject* parent = nullptr);
    // Returns at once: requests still running finish on their threads and their answers are dropped.
    ~OllamaEngine() override;

    // AIEngine
    void refreshStatus() override;
    void pullModel() override;
    void startServer() override;
    void ask(std::string system, std::string prompt, std::function<void(std::optional<std::string>)> done) override;

private:
    struct Backend;

    // Checks the server, sets `ollama` and the state, then runs `then` (on the GUI thread).
    void refreshThen(std::function<void()> then);

    std::function<void()> startServer_;
    std::shared_ptr<Backend> backend_;  // shared with the requests on their way
    std::shared_ptr<GuiQueue> gui_;
    std::unique_ptr<tolva::WorkerPool> workers_;
};

}  // namespace sentora
