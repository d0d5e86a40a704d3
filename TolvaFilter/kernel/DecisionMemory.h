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
// remembered answer instead of a second question. A TCP answer holds only for the connection it
// was given to, told by its SYN's sequence number: a program that connects again from the same
// port (busy programs do, within seconds) opens a new connection, which is decided and reported
// like any other. Every answer lives for the same time, so the oldest answer is always the first
// to expire; past `capacity` the oldest is forgotten early.
class DecisionMemory {
public:
    static constexpr double defaultLifetime = 120;
    static constexpr std::size_t defaultCapacity = 65'536;

    explicit DecisionMemory(double lifetime = defaultLifetime, std::size_t capacity = defaultCapacity);

    // `now` in seconds on any steady clock, the same in every call; `synSequence` the sequence
    // number of a TCP connection's SYN, none for other packets.
    void remember(const PacketTuple& tuple, bool denied, double now,
                  std::optional<std::uint32_t> synSequence = std::nullopt);
    // Whether the remembered answer was a denial; nothing when none is remembered, or when the
    // answer was another TCP connection's.
    std::optional<bool> recall(const PacketTuple& tuple, double now,
                               std::optional<std::uint32_t> synSequence = std::nullopt);
    std::size_t size() const { return answers_.size(); }

private:
    struct Answer {
        bool denied;
        double expiry;
        std::optional<std::uint32_t> synSequence;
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
