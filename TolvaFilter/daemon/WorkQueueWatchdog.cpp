/*
 * The tick clears one shared flag and a probe on the work queue sets it again; keepAlive_ is
 * called only when the flag was set in between.
 */
#include "daemon/WorkQueueWatchdog.h"

#include <spdlog/spdlog.h>

#include "Log.h"

namespace tolva {

WorkQueueWatchdog::WorkQueueWatchdog(SerialQueue& work, std::function<void()> keepAlive)
    : work_(work), keepAlive_(std::move(keepAlive)) {}

void WorkQueueWatchdog::tick() {
    if (!answered_->exchange(false)) {
        if (!reportedStall_) platform::logger("filter")->error("the work queue has stopped answering");
        reportedStall_ = true;
        return;
    }
    reportedStall_ = false;
    keepAlive_();
    // Queued only after an answer, so at most one probe is outstanding.
    work_.async([answered = answered_] { answered->store(true); });
}

}  // namespace tolva
