#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"

namespace tolva {

// What the machine has already exchanged with one destination: bytes both ways, how many apps,
// since when, and what inspection noticed. Hosts of one registrable domain, or under one vendor
// domain of the knowledge base, count as one destination.
struct ObservedTraffic {
    // One app-and-destination pair.
    struct Item {
        std::string host;
        std::string appKey;
        std::uint64_t bytesOut = 0;
        std::uint64_t bytesIn = 0;
        Date firstSeen;
        std::vector<std::string> findings;
    };

    std::uint64_t bytesOut = 0;
    std::uint64_t bytesIn = 0;
    int apps = 0;
    std::optional<Date> since;
    std::vector<std::string> findings;  // at most five, in first-seen order

    static constexpr std::size_t maximumFindings = 5;

    // The key a host is grouped under: the covering vendor domain, the address itself, or the
    // registrable domain.
    static std::string subjectKey(std::string_view host);
    // The items that share the subject's key folded into one record; nothing when none does.
    static std::optional<ObservedTraffic> collect(const std::vector<Item>& items, std::string_view subject);

    friend bool operator==(const ObservedTraffic&, const ObservedTraffic&) = default;
};

}  // namespace tolva
