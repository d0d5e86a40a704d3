/*
 * Queues batches under one mutex, held for the whole of each operation.
 */
#include "link/EventInbox.h"

namespace sentora {

bool EventInbox::put(Batch batch) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = batches_.empty();
    batches_.push_back(std::move(batch));
    // Counts events, not batches: at capacity 2, a third batch pushes out the first, whose 5
    // events add 5.
    while (batches_.size() > capacity_) {
        droppedEvents_ += batches_.front().size();
        batches_.pop_front();
    }
    return wasEmpty;
}

std::deque<EventInbox::Batch> EventInbox::takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(batches_, {});
}

std::uint64_t EventInbox::droppedEvents() const {
    std::lock_guard lock(mutex_);
    return droppedEvents_;
}

}  // namespace sentora
