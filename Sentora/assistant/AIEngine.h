#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sentora {

// The local model server behind the assistant.
class AIEngine {
public:
    virtual ~AIEngine() = default;

    // Whether this process runs translated for another processor (never, on this system).
    virtual bool isTranslated() const = 0;
    // Finds out again whether the model server is installed and running.
    virtual void refreshStatus() = 0;
    // Whether the assistant can answer now (the model server runs and has its model).
    virtual bool isReady() const = 0;
    // Has the model server download the assistant's model; nothing while a download runs.
    virtual void pullModel() = 0;
    // Asks the model; `done` runs once on the GUI thread with its answer, or with nothing when the
    // engine is not ready or the request fails or times out.
    virtual void ask(std::string system, std::string prompt, std::function<void(std::optional<std::string>)> done) = 0;

    // Called on the GUI thread whenever `isReady()` may have changed.
    std::function<void()> onReadyChanged;
};

}  // namespace sentora
