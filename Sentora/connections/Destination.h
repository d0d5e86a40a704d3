#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "connections/DNSNames.h"
#include "connections/HostKey.h"
#include "connections/TrafficCounters.h"

namespace sentora {

// A destination seen lately: its row (`noRow` once cleared) and what it did.
struct Destination {
    static constexpr std::size_t noRow = static_cast<std::size_t>(-1);
    std::size_t row = noRow;
    // The entry of the names table its last event's name went to, while that table was not
    // cleared since (`namedInClearing`): a repeat of the name needs no search of the table.
    const DNSNames::value_type* named = nullptr;
    std::uint64_t namedInClearing = 0;
    HostActivity activity;
};

using Destinations = std::unordered_map<HostKey, Destination, HostKeyHash, HostKeyEqual>;

// Where a flow's events were last counted, so that its next event finds its destination without
// a search. The entry is valid while the store has dropped no destination since the link was
// made (`dropsWhenMade`, the store's count of drops then); a flow's key can change with its
// names, so the entry's key is still compared before use.
struct DestinationLink {
    Destinations::value_type* entry = nullptr;
    std::uint64_t dropsWhenMade = 0;
};

}  // namespace sentora
