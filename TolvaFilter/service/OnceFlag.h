#pragma once

#include <atomic>

namespace tolva {

// Lets exactly one of several competing completions through: only the first test-and-set
// sees false.
class OnceFlag {
public:
    bool testAndSet() { return done_.exchange(true); }

private:
    std::atomic<bool> done_ = false;
};

}  // namespace tolva
