#include "link/EventInbox.h"

namespace sentora {

bool EventInbox::put(Batch batch) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = batches_.empty();
    batches_.push_back(std::move(batch));
    while (batches_.size() > capacity_) {
        batches_.pop_front();
        ++dropped_;
    }
    return wasEmpty;
}

std::deque<EventInbox::Batch> EventInbox::takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(batches_, {});
}

std::uint64_t EventInbox::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

}  // namespace sentora
