/*
 * Remembers a verdict per tuple in a map, beside a queue of the same tuples in order of expiry.
 * Each call that takes the time first drops what has expired from the queue's front, so `now` must
 * not run backwards between calls.
 */
#include "kernel/DecisionMemory.h"

namespace tolva {

DecisionMemory::DecisionMemory(double lifetime, std::size_t capacity) : lifetime_(lifetime), capacity_(capacity) {}

void DecisionMemory::remember(const PacketTuple& tuple, bool denied, double now, std::optional<std::uint64_t> flow) {
    forgetExpired(now);
    const double expiry = now + lifetime_;
    answers_.insert_or_assign(tuple, Answer{denied, expiry, flow});
    order_.push_back({tuple, expiry});
    while (answers_.size() > capacity_ && !order_.empty()) {
        const auto oldest = order_.front();
        order_.pop_front();
        const auto found = answers_.find(oldest.tuple);
        // The expiry tells a current queue entry from a stale one. With a lifetime of 120, a tuple
        // answered at 0 and again at 50 expires at 170, so its entry for 120 erases nothing.
        if (found != answers_.end() && found->second.expiry == oldest.expiry) answers_.erase(found);
    }
}

std::optional<bool> DecisionMemory::recall(const PacketTuple& tuple, double now, std::optional<std::uint64_t> flow) {
    forgetExpired(now);
    const auto found = answers_.find(tuple);
    if (found == answers_.end()) return std::nullopt;
    const auto& remembered = found->second.flow;
    // Only two known, different marks rule an answer out; if either is missing, the tuple alone
    // decides.
    if (remembered && flow && *remembered != *flow) return std::nullopt;
    return found->second.denied;
}

bool DecisionMemory::holds(const PacketTuple& tuple, double now) {
    forgetExpired(now);
    return answers_.contains(tuple);
}

void DecisionMemory::forgetExpired(double now) {
    while (!order_.empty() && order_.front().expiry <= now) {
        const auto found = answers_.find(order_.front().tuple);
        if (found != answers_.end() && found->second.expiry == order_.front().expiry) answers_.erase(found);
        order_.pop_front();
    }
}

}  // namespace tolva
