#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "kernel/MarkBits.h"
#include "kernel/PacketTuple.h"
#include "source/FlowSource.h"

namespace tolva {

// Reads the first outbound bytes of the connections the filter asked to inspect. The kernel
// queues only their segments that carry data, on a queue of their own, and the bytes are put in
// stream order. No byte leaves before the filter has judged it: "allow the rest" lets the held
// segments go with the mark that ends the reading (later segments never leave the kernel), "drop"
// aborts the local socket and refuses the segments so both ends learn at once, and "pass and peek"
// lets the passed bytes go and shows the filter the next ones. Bytes the filter keeps back (it
// needs more to judge them) stay here while their segments are dropped, and the sender sends them
// again; after the hold limit without a judgement, the rest of the connection passes unread.
// One thread reads the queue and calls the filter.
class OutboundPeeker {
public:
    struct Configuration {
        std::uint16_t queueNumber = 0;
        MarkBits marks = *MarkBits::fromMask(MarkBits::defaultMask);
        double holdLimit = 1;    // seconds a segment waits for the bytes that complete a message
        double idleLimit = 300;  // a connection with nothing held is forgotten after this long
        std::size_t maximumConnections = 16'384;
        std::size_t maximumBuffered = 1 << 20;  // bytes kept per connection
        // Aborts the local socket of a dropped connection; false when the kernel could not.
        std::function<bool(const PacketTuple&)> abort;
    };

    // Binds the queue (copying whole packets) and starts reading it.
    static std::expected<std::unique_ptr<OutboundPeeker>, std::string> open(Configuration configuration);
    ~OutboundPeeker();

    OutboundPeeker(const OutboundPeeker&) = delete;
    OutboundPeeker& operator=(const OutboundPeeker&) = delete;

    // Reads the connection of `tuple` (its outbound direction, as the SYN travelled) from
    // `firstSequence` on (the SYN's sequence number plus one), showing `filter` up to
    // `peekBytes` at a time. Call it before the SYN leaves. False when too many are read already:
    // the connection then passes unread.
    bool watch(const PacketTuple& tuple, std::uint32_t firstSequence, std::shared_ptr<SourceFlow> flow,
               std::weak_ptr<FlowSource::Delegate> filter, std::uint64_t peekBytes);

    // Stops reading; every held segment passes.
    void stop();

    struct Counters {
        std::uint64_t connections = 0;  // connections read
        std::uint64_t retransmits = 0;  // segments whose bytes had passed already
        std::uint64_t unread = 0;       // connections let go by the hold limit or the byte cap
        std::uint64_t dropped = 0;      // connections dropped by the filter
        std::uint64_t notAborted = 0;   // of those, local sockets the kernel could not abort
        std::uint64_t lostPackets = 0;  // the kernel could not hand them over
    };
    Counters counters() const;

private:
    struct State;
    explicit OutboundPeeker(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace tolva
