#pragma once

#include <functional>

namespace sentora {

// Hands work from any thread to the GUI thread, where it runs in the order it was posted. Work
// that may outlive what it touches holds it weakly.
class GuiQueue {
public:
    using Work = std::function<void()>;

    virtual ~GuiQueue() = default;

    // Safe from any thread.
    virtual void post(Work work) = 0;
};

// The running application's GUI thread: its Qt event loop. Needs a Qt application.
class QtGuiQueue final : public GuiQueue {
public:
    // GuiQueue
    void post(Work work) override;
};

}  // namespace sentora
