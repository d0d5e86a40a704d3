#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "capture/CaptureSession.h"
#include "foundation/Saturating.h"
#include "foundation/UUID.h"

// How much a capturing app sent and received while the device was on, from the traffic counters
// of its destinations at the start (the baseline) and now.
namespace tolva::CaptureTraffic {

template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using Counters = std::unordered_map<Key, CaptureBytes, Hash, Equal>;

// Each key's growth since the baseline. A counter that went down (a flow row that was reset)
// grows by nothing; keys without growth, and keys only the baseline has, are left out.
template <class Key, class Hash, class Equal>
Counters<Key, Hash, Equal> group(const Counters<Key, Hash, Equal>& baseline,
                                 const Counters<Key, Hash, Equal>& current) {
    Counters<Key, Hash, Equal> growth;
    for (const auto& [key, now] : current) {
        CaptureBytes before;
        if (const auto found = baseline.find(key); found != baseline.end()) before = found->second;
        const CaptureBytes grown{now.in - std::min(before.in, now.in), now.out - std::min(before.out, now.out)};
        if (grown.in != 0 || grown.out != 0) growth.emplace(key, grown);
    }
    return growth;
}

// The sum of all counters, held at the largest value rather than wrapping round.
template <class Key, class Hash, class Equal>
CaptureBytes total(const Counters<Key, Hash, Equal>& counters) {
    CaptureBytes sum;
    for (const auto& [key, bytes] : counters) {
        sum.in = saturatingAdd(sum.in, bytes.in);
        sum.out = saturatingAdd(sum.out, bytes.out);
    }
    return sum;
}

// Writes the traffic into the first session with `id`; nothing changes when none has it.
void apply(const UUID& id, const CaptureBytes& bytes, std::span<const CaptureDestination> destinations,
           std::vector<CaptureSession>& sessions);

}  // namespace tolva::CaptureTraffic
