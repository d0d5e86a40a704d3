#include "link/EventBatcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Hashing.h"
#include "foundation/SpinningMutex.h"
#include "link/BoundedRing.h"

namespace tolva {

struct EventBatcher::State : std::enable_shared_from_this<EventBatcher::State> {
    State(std::size_t capacity_, double interval_, SerialQueue& queue_, const Clock& clock_)
        : capacity(capacity_), interval(interval_), queue(queue_), clock(clock_) {
        for (auto& part : parts) {
            part.events = BoundedRing<Numbered>(capacity);
            part.taken = BoundedRing<Numbered>(capacity);
        }
    }

    // Parts by thread: a thread adds to its own part, so that its lines stay in its cache and
    // no other adding thread waits for it.
    static constexpr std::size_t partCount = 64;

    struct Numbered {
        std::uint64_t number;
        FlowEvent event;
    };
    struct alignas(64) Part {
        SpinningMutex mutex;
        // Under `mutex`, in order of number. When deliveries fall behind, a part keeps its
        // newest events, as the buffer would.
        BoundedRing<Numbered> events{1};
        BoundedRing<Numbered> taken{1};  // the events last taken, emptied; its room serves the next
    };

    const std::size_t capacity;
    const double interval;  // seconds between deliveries
    SerialQueue& queue;
    const Clock& clock;

    std::array<Part, partCount> parts;
    // Numbers are drawn under a part's lock and the inbox is taken under all of them: so
    // whatever a delivery takes is every event numbered before, and none after.
    std::atomic<std::uint64_t> numbered{0};
    std::atomic<std::uint64_t> takenUpTo{0};   // the number of the first event not yet taken
    std::atomic<bool> arrivalQueued{false};  // a job for the inbox is queued or due

    std::vector<std::pair<std::uint64_t, FlowEvent*>> arriving;  // the inbox being taken, by number
    std::deque<FlowEvent> buffer;  // oldest first
    bool flushScheduled = false;
    // The last delivery attempt; at first so long ago that the first flush is never delayed.
    Date lastFlush{std::numeric_limits<double>::lowest()};
    Sink sink;

    // What an `add` leaves to be done on the queue.
    enum class Arrival { nothing, scheduleDelivery, takeInbox };

    // Any thread.
    Arrival receive(FlowEvent event) {
        auto& part = parts[partOf(std::hash<std::thread::id>{}(std::this_thread::get_id()), partCount)];
        std::lock_guard lock(part.mutex);
        const auto number = numbered.fetch_add(1);
        part.events.push(Numbered{number, std::move(event)});
        if (number + 1 - takenUpTo.load() == capacity) return Arrival::takeInbox;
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
        // Each part holds its events in order, all but those it let go when deliveries fell
        // behind: merged by number, they are in the order they were added.
        arriving.clear();
        for (auto& part : parts) {
            part.taken.drain([&](Numbered& taken) { arriving.emplace_back(taken.number, &taken.event); });
        }
        std::ranges::sort(arriving, {}, &std::pair<std::uint64_t, FlowEvent*>::first);
        for (const auto& [number, event] : arriving) buffer.push_back(std::move(*event));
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
