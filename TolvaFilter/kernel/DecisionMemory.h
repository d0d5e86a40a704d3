#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "kernel/PacketTuple.h"

namespace tolva {

// What the filter answered for each 5-tuple lately. A dropped TCP connection retransmits its SYN
// as a new packet and a UDP flow's next datagrams arrive as new until one passes: these get the
// remembered answer instead of a second question. An answer holds only for the flow it was given
// to, where the flow is told apart: a TCP connection by its SYN's sequence number, a datagram flow
// decided by socket by its socket's cookie. A program that connects again from the same port, or
// sends from a new socket that got the same port (busy programs do, within seconds), opens a new
// flow, which is decided and reported like any other. Every answer lives for the same time, so the
// oldest answer is always the first to expire; past `capacity` the oldest is forgotten early.
class DecisionMemory {
public:
    static constexpr double defaultLifetime = 120;
    static constexpr std::size_t defaultCapacity = 65'536;

    explicit DecisionMemory(double lifetime = defaultLifetime, std::size_t capacity = defaultCapacity);

    // `now` in seconds on any steady clock, the same in every call; `flow` what tells the flow
    // apart (a TCP SYN's sequence number, a socket's cookie), none for other packets.
    void remember(const PacketTuple& tuple, bool denied, double now, std::optional<std::uint64_t> flow = std::nullopt);
    // Whether the remembered answer was a denial; nothing when none is remembered, or when the
    // answer was another flow's.
    std::optional<bool> recall(const PacketTuple& tuple, double now, std::optional<std::uint64_t> flow = std::nullopt);
    // Whether an answer is remembered for the tuple, whoever's it is.
    bool holds(const PacketTuple& tuple, double now);
    std::size_t size() const { return answers_.size(); }

private:
    struct Answer {
        bool denied;
        double expiry;
        std::optional<std::uint64_t> flow;
    };
    struct Entry {
        PacketTuple tuple;
        double expiry;
    };

    void forgetExpired(double now);

    double lifetime_;
    std::size_t capacity_;
    std::unordered_map<PacketTuple, Answer, PacketTupleHash> answers_;
    std::deque<Entry> order_;  // by expiry; an entry is stale when its tuple was answered again
};

}  // namespace tolva
