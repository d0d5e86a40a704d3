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
#include "foundation/WakeDeferral.h"
#include "link/BoundedRing.h"

namespace tolva {

struct EventBatcher::State : std::enable_shared_from_this<EventBatcher::State> {
    State(std::size_t capacity_, double interval_, SerialQueue& queue_, const Clock& clock_)
        : capacity(capacity_),
          partShare(std::max<std::size_t>(capacity_ / 8, 1)),
          interval(interval_),
          queue(queue_),
          clock(clock_) {
        for (auto& part : parts) {
            part.events = BoundedRing<Stamped>(capacity);
            part.taken = BoundedRing<Stamped>(capacity);
        }
    }

    // Parts by thread: a thread adds to its own part, so that its lines stay in its cache and
    // no other adding thread waits for it.
    static constexpr std::size_t partCount = 64;

    // An event with a logical time: later than the last event its thread added, and than the
    // last event added of its flow (or of a flow that shares its clock). Sorted by stamp, a
    // batch keeps each flow's events and each thread's in the order they were added, with no
    // counter that every adding thread writes.
    struct Stamped {
        std::uint64_t stamp;
        FlowEvent event;
    };
    struct alignas(64) Part {
        SpinningMutex mutex;
        // Under `mutex`. When deliveries fall behind, a part keeps its newest events, as the
        // buffer would.
        BoundedRing<Stamped> events{1};
        BoundedRing<Stamped> taken{1};  // the events last taken, emptied; its room serves the next
    };
    struct alignas(64) FlowClock {
        std::atomic<std::uint64_t> last{0};
    };
    static constexpr std::size_t flowClockCount = 64;

    const std::size_t capacity;
    const std::size_t partShare;  // a part this full is taken, so the inbox stays near `capacity`
    const double interval;        // seconds between deliveries
    SerialQueue& queue;
    const Clock& clock;

    std::array<Part, partCount> parts;
    std::array<FlowClock, flowClockCount> flowClocks;
    std::atomic<bool> arrivalQueued{false};  // a job for the inbox is queued or due
    std::atomic<std::uint64_t> lost{0};      // events that gave way, in the inbox or the buffer

    std::vector<std::pair<std::uint64_t, FlowEvent*>> arriving;  // the inbox being taken, by stamp
    std::deque<FlowEvent> buffer;                                // oldest first
    bool flushScheduled = false;
    // The last delivery attempt; at first so long ago that the first flush is never delayed.
    Date lastFlush{std::numeric_limits<double>::lowest()};
    Sink sink;

    // What an `add` leaves to be done on the queue.
    enum class Arrival { nothing, scheduleDelivery, takeInbox };

    // Any thread.
    Arrival receive(FlowEvent&& event) {
        const auto stamp = stampFor(event.id);
        auto& part = parts[numberOfThisThread() % partCount];
        std::lock_guard lock(part.mutex);
        if (part.events.size() == capacity) lost.fetch_add(1, std::memory_order_relaxed);
        auto& slot = part.events.slotForNewest();
        slot.stamp = stamp;
        slot.event = std::move(event);
        part.events.prefetchNextSlot();
        if (part.events.size() == partShare) return Arrival::takeInbox;
        const bool first = !arrivalQueued.load(std::memory_order_relaxed) && !arrivalQueued.exchange(true);
        return first ? Arrival::scheduleDelivery : Arrival::nothing;
    }

    std::uint64_t stampFor(const UUID& flow) {
        auto& flowClock = flowClocks[partOf(std::hash<UUID>{}(flow), flowClockCount)].last;
        auto& threadClock = lastStampOfThisThread();
        auto seen = flowClock.load(std::memory_order_relaxed);
        std::uint64_t stamp = 0;
        do {
            stamp = std::max(seen, threadClock) + 1;
        } while (!flowClock.compare_exchange_weak(seen, stamp, std::memory_order_relaxed));
        threadClock = stamp;
        return stamp;
    }

    // The calling thread's number, in the order threads first added to any batcher: adding
    // threads take parts in turn. A hash of thread ids would not spread them: the ids are the
    // addresses of thread stacks, a fixed stride apart, and eight threads shared five parts.
    static std::size_t numberOfThisThread() {
        static std::atomic<std::size_t> threadsSeen{0};
        thread_local const std::size_t number = threadsSeen.fetch_add(1, std::memory_order_relaxed);
        return number;
    }

    // Of the calling thread's last event, in any batcher: a thread's stamps only need to grow.
    static std::uint64_t& lastStampOfThisThread() {
        thread_local std::uint64_t stamp = 0;
        return stamp;
    }

    // Moves the inbox behind the buffer in the order it was added, keeping the newest
    // `capacity` events.
    void takeInbox() {
        {
            std::array<std::unique_lock<SpinningMutex>, partCount> locks;
            for (std::size_t i = 0; i < partCount; ++i) locks[i] = std::unique_lock(parts[i].mutex);
            for (auto& part : parts) part.events.swap(part.taken);
            arrivalQueued.store(false);
        }
        // A flow's events, and a thread's, went in before any later one of them (the parts are
        // taken under all their locks at once): sorted by stamp, they are in their order.
        arriving.clear();
        for (auto& part : parts) {
            part.taken.drain([&](Stamped& taken) { arriving.emplace_back(taken.stamp, &taken.event); });
        }
        std::ranges::sort(arriving, {}, &std::pair<std::uint64_t, FlowEvent*>::first);
        for (const auto& [stamp, event] : arriving) buffer.push_back(std::move(*event));
        if (buffer.size() > capacity) {
            const auto excess = buffer.size() - capacity;
            lost.fetch_add(excess, std::memory_order_relaxed);
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(excess));
        }
    }

    // Events wait in the inbox for the next delivery, or for a sink while there is none; a part
    // that holds its share of the capacity is taken at once, and the adds meanwhile queue no
    // job.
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
        if (sink(buffer, lost.load(std::memory_order_relaxed))) buffer.clear();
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

std::uint64_t EventBatcher::lost() const { return state_->lost.load(std::memory_order_relaxed); }

void EventBatcher::add(FlowEvent&& event) {
    const auto arrival = state_->receive(std::move(event));
    if (arrival == State::Arrival::nothing) return;
    // Queueing wakes the batcher's thread: a thread answering a flow does it once the answer is out.
    WakeDeferral::handOver([&queue = queue_, weak = std::weak_ptr(state_), arrival] {
        queue.async([weak, arrival] {
            if (auto state = weak.lock()) state->arrived(arrival);
        });
    });
}

}  // namespace tolva
