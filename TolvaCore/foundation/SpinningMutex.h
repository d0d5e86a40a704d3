#pragma once

#include <atomic>
#include <cstdint>

namespace tolva {

// A mutex for short critical sections that many threads enter all the time, such as a part of
// a table that every new flow writes. A thread that finds it held watches it for a little
// while before it sleeps: the holder is nearly always done long before a sleep and a wake-up
// would be, and on a virtual machine a wake-up alone can take tens of microseconds. Watching
// only reads the lock's word, so the holder's release does not wait for the line to come back.
class SpinningMutex {
public:
    void lock() {
        for (int attempt = 0; attempt < spinReads; ++attempt) {
            if (state_.load(std::memory_order_relaxed) == free && try_lock()) return;
            relax();
        }
        // Mark the lock as wanted by a sleeper, so that its holder wakes one on release.
        while (state_.exchange(contended, std::memory_order_acquire) != free) sleepWhileContended();
    }
    bool try_lock() {
        auto expected = free;
        return state_.compare_exchange_strong(expected, held, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() {
        if (state_.exchange(free, std::memory_order_release) == contended) wakeOne();
    }

private:
    static constexpr std::uint32_t free = 0, held = 1, contended = 2;
    static constexpr int spinReads = 1024;

    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    void sleepWhileContended();
    void wakeOne();

    std::atomic<std::uint32_t> state_{free};
};

}  // namespace tolva
