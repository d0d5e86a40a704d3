/*
 * A first-in, first-out queue under one mutex, through which push() wakes a caller waiting in
 * next().
 */
#include "database/RuleStream.h"

namespace tolva {

std::optional<RuleStream::Element> RuleStream::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting and after each wakeup, so spurious ones do no harm.
    if (!arrived_.wait_for(lock, timeout, [&] { return !pending_.empty(); })) return std::nullopt;
    Element element = std::move(pending_.front());
    pending_.pop_front();
    return element;
}

void RuleStream::push(Element element) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(element));
    }
    arrived_.notify_one();
}

}  // namespace tolva
