#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sentora {

// The hold on screen updates while one of the application's menus is open: an update asked for
// meanwhile waits, and all waiting updates run in order when the menu closes.
class MenuTracking {
public:
    using Update = std::function<void()>;

    bool isHolding() const { return holding_; }
    // Runs `update` now, or when the open menu closes.
    void runOrHold(Update update);

    void menuOpened();
    void menuClosed();
    std::size_t heldCount() const { return held_.size(); }

private:
    bool holding_ = false;
    std::vector<Update> held_;
};

}  // namespace sentora
