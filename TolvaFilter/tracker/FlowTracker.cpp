#include "tracker/FlowTracker.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "foundation/Hashing.h"
#include "foundation/Prefetch.h"

namespace tolva {

FlowTracker::FlowTracker(std::size_t maxOpen) : maxOpen_(maxOpen) {
    // Ids are random, so each shard holds about its share of a full table.
    const std::size_t share = maxOpen / shardCount;
    for (auto& age : oldestAges_) age.store(noAge, std::memory_order_relaxed);
    for (auto& shard : shards_) {
        shard.open = IdTable<Entry>(share + share / 4 + 8);
        shard.ages = AgeOrder<Entry>(2 * share);
        shard.spares.reserve(Shard::maxSpares);
    }
    sharedSpares_.reserve(maxSharedSpares);
}

void FlowTracker::record(const FlowEvent& event) {
    const bool full = size_.fetch_add(1) >= maxOpen_;
    Spare spare = full ? forgetOldest() : Spare{};
    // Recordings that reach the limit together may find no flow entered yet to forget: such a
    // recording makes its room once its own flow is in.
    const bool owed = full && !spare;
    if (spare) spare->event = event;

    auto& shard = shardOf(event.id);
    {
        std::lock_guard lock(shard.mutex);
        if (Entry* found = shard.open.find(event.id)) {
            size_.fetch_sub(1);
            auto& entry = *found;
            entry.event = event;
            shard.ages.remove(entry);
            shard.enter(entry);
            if (spare) keepSpare(shard, std::move(spare));
        } else {
            if (!spare) {
                spare = takeSpare(shard);
                if (spare) spare->event = event;
            }
            if (!spare) spare = std::make_unique<Entry>(Entry{event});
            shard.enter(shard.open.insert(event.id, std::move(spare)));
        }
        lowerPublishedAge(shard);
    }
    if (owed) forgetOldest();
}

std::optional<FlowEvent> FlowTracker::update(const UUID& id, FlowEvent::Kind kind, Date date, std::uint64_t bytesIn,
                                             std::uint64_t bytesOut) {
    auto& shard = shardOf(id);
    std::lock_guard lock(shard.mutex);
    Entry* found = shard.open.find(id);
    if (!found) return std::nullopt;
    auto& entry = *found;
    auto& event = entry.event;
    event.kind = kind;
    event.timestamp = date;
    event.bytesIn = std::max(event.bytesIn, bytesIn);
    event.bytesOut = std::max(event.bytesOut, bytesOut);
    FlowEvent updated = event;
    shard.ages.remove(entry);
    if (kind == FlowEvent::Kind::closed) {
        keepSpare(shard, shard.open.extract(id));
        size_.fetch_sub(1);
    } else {
        shard.enter(entry);
    }
    lowerPublishedAge(shard);
    return updated;
}

std::vector<FlowEvent> FlowTracker::openEvents() const {
    std::vector<FlowEvent> events;
    // A hint only (it counts recordings under way too): counting exactly would lock every shard
    // one more time.
    events.reserve(size_.load(std::memory_order_relaxed));
    for (const auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.open.forEach([&](const Entry& entry) { events.push_back(entry.event); });
    }
    return events;
}

std::size_t FlowTracker::count() const {
    std::size_t total = 0;
    for (const auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        total += shard.open.size();
    }
    return total;
}

FlowTracker::Shard& FlowTracker::shardOf(const UUID& id) {
    return const_cast<Shard&>(std::as_const(*this).shardOf(id));
}

const FlowTracker::Shard& FlowTracker::shardOf(const UUID& id) const {
    static_assert(std::has_single_bit(shardCount));
    return shards_[partOf(std::hash<UUID>{}(id), shardCount)];
}

void FlowTracker::prefetch(const UUID& id) const { prefetchForWriting(&shardOf(id), sizeof(Shard)); }

FlowTracker::Spare FlowTracker::forgetOldest() {
    std::unique_lock forgetting(forgetting_);
    for (;;) {
        std::size_t chosen = shardCount;
        double oldest = noAge;
        for (std::size_t i = 0; i < shardCount; ++i) {
            const double age = oldestAges_[i].load(std::memory_order_relaxed);
            if (age < oldest) {
                oldest = age;
                chosen = i;
            }
        }
        if (chosen == shardCount) return {};
        auto& shard = shards_[chosen];
        std::lock_guard lock(shard.mutex);
        // Its oldest flow may have reported or closed since it was published: then publish
        // the one now oldest there and look again.
        if (shard.ages.oldestTime() > oldest) {
            publishOldest(shard);
            continue;
        }
        // Only the shard's order by age is read until the next forgetting may start: the flow
        // itself, long silent, is likely no longer in any cache.
        Entry* entry = shard.ages.oldest();
        shard.ages.removeOldest();
        publishOldest(shard);
        // The flow is chosen and out of the order by age: the next forgetting can start.
        forgetting.unlock();
        size_.fetch_sub(1);
        return shard.open.extract(entry->event.id);
    }
}

void FlowTracker::keepSpare(Shard& shard, Spare spare) {
    if (shard.spares.size() < Shard::maxSpares) {
        shard.spares.push_back(std::move(spare));
        return;
    }
    std::lock_guard lock(sharedSparesMutex_);
    if (sharedSpares_.size() < maxSharedSpares) sharedSpares_.push_back(std::move(spare));
}

FlowTracker::Spare FlowTracker::takeSpare(Shard& shard) {
    auto& pool = shard.spares;
    if (!pool.empty()) {
        Spare spare = std::move(pool.back());
        pool.pop_back();
        return spare;
    }
    std::lock_guard lock(sharedSparesMutex_);
    if (sharedSpares_.empty()) return {};
    Spare spare = std::move(sharedSpares_.back());
    sharedSpares_.pop_back();
    return spare;
}

void FlowTracker::publishOldest(const Shard& shard) {
    publishedAge(shard).store(shard.ages.oldestTime(), std::memory_order_relaxed);
}

void FlowTracker::lowerPublishedAge(const Shard& shard) {
    auto& published = publishedAge(shard);
    const double age = shard.ages.oldestTime();
    if (age < published.load(std::memory_order_relaxed)) published.store(age, std::memory_order_relaxed);
}

std::atomic<double>& FlowTracker::publishedAge(const Shard& shard) {
    return oldestAges_[static_cast<std::size_t>(&shard - shards_.data())];
}

}  // namespace tolva
