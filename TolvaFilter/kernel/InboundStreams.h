#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "kernel/PacketTuple.h"
#include "source/FlowSource.h"

namespace tolva {

// The inbound bytes of the flows whose verdict asked to read them, rebuilt from copies of their
// packets and handed to the filter at their offsets: each datagram of a UDP flow after the ones
// before it, a TCP stream in sequence order (segments that come early wait, bytes seen before are
// not handed over twice). A flow is read until the filter lets the rest pass, its stream ends,
// or it falls silent.
class InboundStreams {
public:
    struct Limits {
        std::size_t flows = 4096;        // the oldest flow is forgotten beyond this
        std::size_t earlySegments = 16;  // TCP segments kept while an earlier one is missing
        double idle = 60;                // seconds without a packet before a flow is forgotten
    };

    explicit InboundStreams(Limits limits);
    InboundStreams() : InboundStreams(Limits{}) {}

    // From now on the packets named by `inbound` (the tuple as they travel to this machine) are
    // read for `flow`.
    void watch(const PacketTuple& inbound, std::shared_ptr<SourceFlow> flow, double now);
    // A copy of a packet that arrived, from its IP header on. Bytes of a watched flow go to
    // `filter`; a drop answer is returned as true, since a copy cannot be dropped.
    bool copied(std::span<const std::uint8_t> packet, double now, FlowSource::Delegate& filter);
    void forgetIdle(double now);
    std::size_t watched() const;

private:
    struct Stream {
        std::shared_ptr<SourceFlow> flow;
        double lastSeen = 0;
        std::uint64_t next = 0;                                    // the offset of the next byte to hand over
        std::optional<std::uint32_t> base;                         // TCP: the sequence number of offset 0
        std::map<std::uint64_t, std::vector<std::uint8_t>> early;  // TCP segments past `next`
    };
    enum class Outcome { reading, done, dropAsked };

    Outcome readStream(Stream& stream, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                       FlowSource::Delegate& filter);
    Outcome readSegment(Stream& stream, std::uint32_t sequence, bool syn, std::span<const std::uint8_t> bytes,
                        FlowSource::Delegate& filter);

    const Limits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<PacketTuple, Stream, PacketTupleHash> streams_;
};

}  // namespace tolva
