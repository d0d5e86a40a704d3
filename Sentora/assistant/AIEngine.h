#pragma once

namespace sentora {

// The local model server behind the assistant.
class AIEngine {
public:
    virtual ~AIEngine() = default;

    // Whether this process runs translated for another processor (never, on this system).
    virtual bool isTranslated() const = 0;
    // Finds out again whether the model server is installed and running.
    virtual void refreshStatus() = 0;
};

}  // namespace sentora
