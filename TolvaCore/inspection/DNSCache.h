#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Hashing.h"
#include "inspection/DNSParser.h"

namespace tolva {

// Remembers, for each address, the name that was looked up for it, for a while. Shared by
// reference between the filter's flow callbacks; every operation takes the cache's own lock.
// Every new flow looks a name up, on many threads at once, and far fewer flows bring names:
// look-ups share the lock, so they never wait for each other.
class DNSCache {
public:
    // No entry outlives this, whatever time to live its answer gave.
    static constexpr double maximumLifetime = 86'400;

    // `minTTL`: seconds that every entry lives at least.
    DNSCache(std::size_t capacity, double minTTL);

    // Stores the mappings, replacing earlier names of the same addresses. When they would make
    // the cache exceed its capacity, expired entries go first and, if that is not enough, all.
    void insert(const std::vector<DNSParser::Mapping>& mappings, Date now);

    // The name of `ip` while its entry lives; nothing otherwise.
    std::optional<std::string> name(std::string_view ip, Date now) const;

private:
    struct Entry {
        std::string name;
        Date expires;
    };

    mutable std::shared_mutex lock_;
    // Searched by view: a look-up, made for every new flow, allocates no key.
    std::unordered_map<std::string, Entry, TransparentStringHash, std::equal_to<>> entries_;
    const std::size_t capacity_;
    const double minTTL_;
};

}  // namespace tolva
