/*
 * Drives all delayed tasks from a single kernel timer. after() files a task under its absolute
 * boot-clock time and arms the timer for the earliest one; on expiry the notifier calls runDue(),
 * which runs what is due and arms the timer again.
 */
#include "scheduling/BootClockScheduler.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace sentora {
namespace {

double bootClockSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

BootClockScheduler::BootClockScheduler() {
    timerFd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        std::uint64_t expirations = 0;
        // Reading the expiry count clears the descriptor's readiness; left unread, it would wake
        // the event loop again and again.
        [[maybe_unused]] auto ignored = read(timerFd_, &expirations, sizeof expirations);
        runDue();
    });
}

BootClockScheduler::~BootClockScheduler() {
    // The notifier goes first, so that it never watches a closed descriptor.
    notifier_.reset();
    if (timerFd_ >= 0) close(timerFd_);
}

double BootClockScheduler::uptime() const { return bootClockSeconds(); }

tolva::Date BootClockScheduler::now() const { return tolva::Date::now(); }

ScheduledTask BootClockScheduler::after(double delay, Task task) {
    auto handle = tasks_.add(uptime() + std::max(delay, 0.0), std::move(task));
    // While runDue() is running, arming is left to its last step, which takes in the tasks added
    // meanwhile.
    if (!running_) arm();
    return handle;
}

void BootClockScheduler::runDue() {
    running_ = true;
    // Tasks scheduled while these run with no delay run in this pass too, in order.
    while (auto task = tasks_.takeDue(uptime())) (*task)();
    running_ = false;
    arm();
}

void BootClockScheduler::arm() {
    // With no pending task the spec stays all zero, which disarms the timer.
    itimerspec spec{};
    if (auto due = tasks_.nextDue()) {
        // An absolute time; zero would disarm the timer, so a time already past becomes 1 ns.
        const double at = std::max(*due, 1e-9);
        spec.it_value.tv_sec = static_cast<time_t>(std::floor(at));
        // The fraction becomes nanoseconds: a due time of 12.25 gives 12 s and 250,000,000 ns.
        spec.it_value.tv_nsec = static_cast<long>((at - std::floor(at)) * 1e9);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

}  // namespace sentora
