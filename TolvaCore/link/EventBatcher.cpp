#include "link/EventBatcher.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace tolva {

struct EventBatcher::State : std::enable_shared_from_this<EventBatcher::State> {
    State(std::size_t capacity_, double interval_, SerialQueue& queue_, const Clock& clock_)
        : capacity(capacity_), interval(interval_), queue(queue_), clock(clock_) {
        // Room for a full inbox from the start: growing it would move every event it holds,
        // inside some flow's `add`.
        inbox.reserve(capacity);
        taken.reserve(capacity);
    }

    const std::size_t capacity;
    const double interval;  // seconds between deliveries
    SerialQueue& queue;
    const Clock& clock;

    std::mutex inboxMutex;
    std::vector<FlowEvent> inbox;  // under `inboxMutex`, oldest first
    bool arrivalQueued = false;    // under `inboxMutex`: a job for the inbox is queued or due
    std::vector<FlowEvent> taken;  // the inbox last taken, emptied; its room serves the next

    std::deque<FlowEvent> buffer;  // oldest first
    bool flushScheduled = false;
    // The last delivery attempt; at first so long ago that the first flush is never delayed.
    Date lastFlush{std::numeric_limits<double>::lowest()};
    Sink sink;

    // Any thread. True when the caller is to queue `arrived`.
    bool receive(FlowEvent event) {
        std::lock_guard lock(inboxMutex);
        inbox.push_back(std::move(event));
        if (inbox.size() == capacity) return true;
        if (arrivalQueued) return false;
        arrivalQueued = true;
        return true;
    }

    std::size_t inboxSize() {
        std::lock_guard lock(inboxMutex);
        return inbox.size();
    }

    // Moves the inbox behind the buffer, keeping the newest `capacity` events.
    void takeInbox() {
        {
            std::lock_guard lock(inboxMutex);
            inbox.swap(taken);
            arrivalQueued = false;
        }
        for (auto& event : taken) buffer.push_back(std::move(event));
        taken.clear();
        if (buffer.size() > capacity)
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - capacity));
    }

    // Events wait in the inbox for the next delivery, unless none can come or it is full.
    void arrived() {
        if (!sink || inboxSize() >= capacity) takeInbox();
        scheduleFlush();
    }

    void setSink(Sink newSink) {
        sink = std::move(newSink);
        takeInbox();
        if (!buffer.empty()) scheduleFlush();
    }

    void scheduleFlush() {
        if (flushScheduled || !sink) return;
        flushScheduled = true;
        const double delay = std::max(0.0, interval - clock.now().secondsSince(lastFlush));
        auto flushLater = [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->flush();
        };
        if (delay > 0) {
            queue.asyncAfter(delay, std::move(flushLater));
        } else {
            queue.async(std::move(flushLater));
        }
    }

    void flush() {
        flushScheduled = false;
        takeInbox();
        if (!sink || buffer.empty()) return;
        // Counted before delivery, so that a failed attempt also keeps the rate.
        lastFlush = clock.now();
        if (sink(buffer)) buffer.clear();
        // On failure the events stay; the next add or sink brings the next attempt.
    }
};

EventBatcher::EventBatcher(std::size_t capacity, double perSecond, SerialQueue& queue, const Clock& clock)
    : state_(std::make_shared<State>(capacity, 1.0 / perSecond, queue, clock)), queue_(queue) {}

EventBatcher::~EventBatcher() = default;

void EventBatcher::setSink(Sink sink) {
    queue_.async([weak = std::weak_ptr(state_), sink = std::move(sink)]() mutable {
        if (auto state = weak.lock()) state->setSink(std::move(sink));
    });
}

void EventBatcher::add(FlowEvent event) {
    if (!state_->receive(std::move(event))) return;
    queue_.async([weak = std::weak_ptr(state_)] {
        if (auto state = weak.lock()) state->arrived();
    });
}

}  // namespace tolva
