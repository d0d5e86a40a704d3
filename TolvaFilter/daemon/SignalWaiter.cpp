/*
 * Blocks a set of signals, then takes them one at a time from those pending, without a signal
 * handler.
 */
#include "daemon/SignalWaiter.h"

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace tolva {

SignalWaiter::SignalWaiter(std::initializer_list<int> signals) {
    sigemptyset(&signals_);
    for (const int signal : signals) sigaddset(&signals_, signal);
    // Unblocked, SIGTERM would end the process by its default action before wait could take it.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

std::optional<int> SignalWaiter::wait(std::optional<double> timeout) {
    while (true) {
        int taken = -1;
        if (timeout) {
            const double whole = std::floor(*timeout);
            // Rounding down splits 2.25 into 2 seconds and 250,000,000 nanoseconds.
            const timespec limit{static_cast<time_t>(whole), static_cast<long>((*timeout - whole) * 1e9)};
            taken = sigtimedwait(&signals_, nullptr, &limit);
        } else {
            taken = sigwaitinfo(&signals_, nullptr);
        }
        if (taken > 0) return taken;
        if (errno == EAGAIN) return std::nullopt;
        // EINTR: another signal interrupted the wait; wait again.
    }
}

}  // namespace tolva
