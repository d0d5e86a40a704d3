#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "foundation/SpinningMutex.h"
#include "foundation/UUID.h"
#include "tracker/AgeOrder.h"
#include "tracker/IdTable.h"

namespace tolva {

// The flows that are open right now: every allowed flow with its latest event, updated by the
// source's statistics and closing reports and read whole for the application's snapshot. At
// most `maxOpen` flows are kept; recording one more forgets the flow whose latest event is
// oldest, the one silent longest. Each operation is atomic.
//
// Verdicts and reports arrive on many threads at once, so the flows are spread over shards by
// id, each with its own lock: below the limit no operation waits for one on another shard.
// Each shard publishes the timestamp of its oldest flow (or an earlier one), so that a full
// table finds the flow to forget by reading those instead of locking every shard.
class FlowTracker {
public:
    static constexpr std::size_t defaultMaxOpen = 20'000;

    explicit FlowTracker(std::size_t maxOpen = defaultMaxOpen);

    // Enters or replaces the flow of `event.id`, first forgetting the oldest flow when the
    // table is full (also when the id is already there).
    void record(const FlowEvent& event);
    // Asks for the memory that recording or updating the flow of `id` will write, so that it
    // arrives while the caller decides; a hint that changes nothing.
    void prefetch(const UUID& id) const;
    // The flow's event updated by a report: the kind (stats or closed), the time, and byte
    // counts that never go down. A closed flow leaves the table. Nothing for an unknown id.
    std::optional<FlowEvent> update(const UUID& id, FlowEvent::Kind kind, Date date, std::uint64_t bytesIn,
                                    std::uint64_t bytesOut);
    // The events of all open flows, in no particular order.
    std::vector<FlowEvent> openEvents() const;

    std::size_t count() const;

private:
    // An open flow, with the position of its time in its shard's order by age.
    struct Entry {
        FlowEvent event;
        std::uint64_t ageMark = 0;
    };
    // The storage of a flow that left the table, kept for the next new one so that a table in
    // use records without allocating.
    using Spare = IdTable<Entry>::Owned;

    struct alignas(64) Shard {
        static constexpr std::size_t maxSpares = 16;

        mutable SpinningMutex mutex;
        IdTable<Entry> open;
        // The open flows by the time of their latest event, so that the oldest is at hand and a
        // refreshed flow moves to the newest end without a search.
        AgeOrder<Entry> ages;
        std::vector<Spare> spares;

        // The rest, under `mutex`.
        void enter(Entry& entry) { ages.insert(entry, entry.event.timestamp.secondsSince1970); }
    };

    static constexpr std::size_t shardCount = 32;
    static constexpr double noAge = AgeOrder<Entry>::noTime;

    Shard& shardOf(const UUID& id);
    const Shard& shardOf(const UUID& id) const;
    // Under the shard's lock. Flows close in one shard and open in another: storage a shard has
    // no room for goes to a pool all shards share, and a shard without any takes from there.
    void keepSpare(Shard& shard, Spare spare);
    Spare takeSpare(Shard& shard);
    // Under the shard's lock. What `forgetOldest` reads of a shard is never newer than its
    // oldest flow: it is lowered at once when an older flow comes in, but only a forgetting
    // brings it up to date, so that the flows that close, nearly always the oldest, write no
    // line that every thread reads.
    void publishOldest(const Shard& shard);
    void lowerPublishedAge(const Shard& shard);
    std::atomic<double>& publishedAge(const Shard& shard);
    // Removes the flow silent longest and gives its storage; nothing when no flow is entered.
    Spare forgetOldest();

    const std::size_t maxOpen_;
    // Flows entered, and being entered: a recording counts itself before it looks for room.
    std::atomic<std::size_t> size_{0};
    // One forgetting at a time, so that two never choose the same flow.
    alignas(64) SpinningMutex forgetting_;
    // For each shard, the timestamp of its oldest flow or an older one, infinity when it has
    // never held one; side by side so that finding the oldest of all reads a line or two.
    std::array<std::atomic<double>, shardCount> oldestAges_;
    std::array<Shard, shardCount> shards_;
    static constexpr std::size_t maxSharedSpares = 256;
    SpinningMutex sharedSparesMutex_;
    std::vector<Spare> sharedSpares_;  // under `sharedSparesMutex_`
};

}  // namespace tolva
