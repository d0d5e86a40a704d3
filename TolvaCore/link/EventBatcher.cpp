#include "link/EventBatcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "foundation/Hashing.h"
#include "foundation/SpinningMutex.h"

namespace tolva {

struct EventBatcher::State : std::enable_shared_from_this<EventBatcher::State> {
    State(std::size_t capacity_, double interval_, SerialQueue& queue_, const Clock& clock_)
        : capacity(capacity_), partLimit(capacity_ / partCount + 8), interval(interval_), queue(queue_), clock(clock_) {
        // A part that reaches its limit is taken at once, but more events may come before it
        // is: room for twice as many, since growing a part inside some flow's `add` would move
        // every event it holds.
        for (auto& part : parts) {
            part.events.reserve(2 * partLimit);
            part.taken.reserve(2 * partLimit);
        }
    }

    static constexpr std::size_t partCount = 16;

    struct Numbered {
        std::uint64_t number;
        FlowEvent event;
    };
    struct alignas(64) Part {
        SpinningMutex mutex;
        std::vector<Numbered> events;  // under `mutex`, in order of number
        std::vector<Numbered> taken;   // the events last taken, emptied; its room serves the next
    };

    const std::size_t capacity;
    const std::size_t partLimit;
    const double interval;  // seconds between deliveries
    SerialQueue& queue;
    const Clock& clock;

    std::array<Part, partCount> parts;
    // Numbers are drawn under a part's lock and the inbox is taken under all of them: so
    // whatever a delivery takes is every event numbered before, and none after.
    std::atomic<std::uint64_t> numbered{0};
    std::atomic<std::uint64_t> takenUpTo{0};   // the number of the first event not yet taken
    std::atomic<bool> arrivalQueued{false};  // a job for the inbox is queued or due

    std::deque<FlowEvent> buffer;  // oldest first
    bool flushScheduled = false;
    // The last delivery attempt; at first so long ago that the first flush is never delayed.
    Date lastFlush{std::numeric_limits<double>::lowest()};
    Sink sink;

    // What an `add` leaves to be done on the queue.
    enum class Arrival { nothing, scheduleDelivery, takeInbox };

    // Any thread.
    Arrival receive(FlowEvent event) {
        auto& part = parts[partOf(std::hash<UUID>{}(event.id), partCount)];
        std::lock_guard lock(part.mutex);
        const auto number = numbered.fetch_add(1);
        part.events.push_back({number, std::move(event)});
        if (part.events.size() == partLimit || number + 1 - takenUpTo.load() == capacity) return Arrival::takeInbox;
        const bool first = !arrivalQueued.load(std::memory_order_relaxed) && !arrivalQueued.exchange(true);
        return first ? Arrival::scheduleDelivery : Arrival::nothing;
    }

    std::size_t inboxSize() const { return static_cast<std::size_t>(numbered.load() - takenUpTo.load()); }

    // Moves the inbox behind the buffer in the order it was added, keeping the newest
    // `capacity` events.
    void takeInbox() {
        {
            std::array<std::unique_lock<SpinningMutex>, partCount> locks;
            for (std::size_t i = 0; i < partCount; ++i) locks[i] = std::unique_lock(parts[i].mutex);
            for (auto& part : parts) part.events.swap(part.taken);
            takenUpTo.store(numbered.load());
            arrivalQueued.store(false);
        }
        std::array<std::size_t, partCount> next{};
        for (;;) {
            Part* first = nullptr;
            std::size_t at = 0;
            for (std::size_t i = 0; i < partCount; ++i) {
                const auto& taken = parts[i].taken;
                if (next[i] < taken.size() && (!first || taken[next[i]].number < first->taken[at].number)) {
                    first = &parts[i];
                    at = next[i];
                }
            }
            if (!first) break;
            buffer.push_back(std::move(first->taken[at].event));
            ++next[static_cast<std::size_t>(first - parts.data())];
        }
        for (auto& part : parts) part.taken.clear();
        if (buffer.size() > capacity)
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - capacity));
    }

    // Events wait in the inbox for the next delivery, or for a sink while there is none; a full
    // inbox, or a full part of it, is taken at once, so it keeps the newest events as the
    // buffer would, and the adds meanwhile queue no job.
    void arrived(Arrival arrival) {
        if (arrival == Arrival::takeInbox) takeInbox();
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
    const auto arrival = state_->receive(std::move(event));
    if (arrival == State::Arrival::nothing) return;
    queue_.async([weak = std::weak_ptr(state_), arrival] {
        if (auto state = weak.lock()) state->arrived(arrival);
    });
}

}  // namespace tolva
