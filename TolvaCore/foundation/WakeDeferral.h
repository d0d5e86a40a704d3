#pragma once

#include <functional>
#include <vector>

namespace tolva {

// Puts off the jobs a thread hands to other threads while it finishes something more urgent.
// Handing a job over wakes the thread that runs it: on a loaded machine that costs the waker
// tens of microseconds, and the woken thread takes a core that the waker's own next step may
// need. While a WakeDeferral lives on a thread, `handOver` called on that thread keeps its job;
// when the outermost one ends, it runs the kept jobs in the order they came. Elsewhere, and on
// other threads, `handOver` runs the job at once.
class WakeDeferral {
public:
    using Job = std::move_only_function<void()>;

    WakeDeferral();
    ~WakeDeferral();
    WakeDeferral(const WakeDeferral&) = delete;
    WakeDeferral& operator=(const WakeDeferral&) = delete;

    static void handOver(Job job);

private:
    WakeDeferral* outer_;
    std::vector<Job> kept_;
};

}  // namespace tolva
