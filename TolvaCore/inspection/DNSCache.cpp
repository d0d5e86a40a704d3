/*
 * Inserts take the lock alone; an expired entry stays in the map, hidden from look-ups, until an
 * insert replaces it or clears room.
 */
#include "inspection/DNSCache.h"

#include <algorithm>

namespace tolva {

DNSCache::DNSCache(std::size_t capacity, double minTTL) : capacity_(capacity), minTTL_(minTTL) {}

void DNSCache::insert(const std::vector<DNSParser::Mapping>& mappings, Date now) {
    if (mappings.empty()) return;
    const std::lock_guard guard(lock_);
    // Addresses already cached count as new: at 99 of 100 entries, two mappings start a purge even
    // if both only replace.
    if (entries_.size() + mappings.size() > capacity_) {
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.expires <= now; });
        if (entries_.size() + mappings.size() > capacity_) entries_.clear();
    }
    for (const auto& mapping : mappings) {
        // With minTTL_ 60, a ttl of 0 lives 60 seconds.
        const double lifetime = std::min(std::max(static_cast<double>(mapping.ttl), minTTL_), maximumLifetime);
        entries_.insert_or_assign(mapping.ip, Entry{mapping.name, now.addingSeconds(lifetime)});
    }
}

std::optional<std::string> DNSCache::name(std::string_view ip, Date now) const {
    const std::shared_lock guard(lock_);
    const auto entry = entries_.find(ip);
    if (entry == entries_.end() || entry->second.expires <= now) return std::nullopt;
    return entry->second.name;
}

}  // namespace tolva
