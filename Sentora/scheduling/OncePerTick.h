#pragma once

#include <functional>
#include <utility>

namespace sentora {

// Shows changes that come faster than a clock's tick once a tick: the first change after a tick
// without one is shown at once, the later ones together at the next tick. A view fed twice a
// second by traffic then draws once a second, in the frame its tick draws anyway.
class OncePerTick {
public:
    explicit OncePerTick(std::function<void()> show) : show_(std::move(show)) {}

    void changed() {
        if (shownThisTick_) {
            due_ = true;
            return;
        }
        shownThisTick_ = true;
        show_();
    }
    void ticked() {
        shownThisTick_ = std::exchange(due_, false);
        if (shownThisTick_) show_();
    }
    // Shown by other means (the page asked for it): nothing waits any more.
    void shown() { due_ = false; }

private:
    std::function<void()> show_;
    bool shownThisTick_ = false;
    bool due_ = false;
};

}  // namespace sentora
