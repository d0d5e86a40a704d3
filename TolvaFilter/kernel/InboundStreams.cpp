/*
 * Rebuilds the inbound byte streams of watched flows from copied packets and feeds them to the
 * filter. A packet is matched to its stream by its tuple; TCP segments are put in order by
 * sequence number first, while datagrams simply follow one another. The filter's verdict on each
 * piece decides whether the stream stays in the table. One mutex guards the table and is held
 * while the filter is called, so the filter must not call back into this object from there.
 */
#include "kernel/InboundStreams.h"

#include <algorithm>

#include "kernel/TCPSegment.h"

namespace tolva {
namespace {

constexpr std::uint8_t tcpProtocol = 6;
constexpr std::uint8_t finFlag = 0x01;
constexpr std::uint8_t rstFlag = 0x04;

// One TCP segment, or a UDP datagram as a segment without sequence or flags.
std::optional<TCPSegment> segmentOf(std::span<const std::uint8_t> packet) {
    const auto tuple = PacketTuple::parse(packet);
    if (!tuple) return std::nullopt;
    if (tuple->protocol == tcpProtocol) return TCPSegment::parse(packet);
    const auto payload = udpPayload(packet);
    if (!payload) return std::nullopt;
    return TCPSegment{.tuple = *tuple, .payload = *payload};
}

}  // namespace

InboundStreams::InboundStreams(Limits limits) : limits_(limits) {}

void InboundStreams::watch(const PacketTuple& inbound, std::shared_ptr<SourceFlow> flow, double now) {
    std::lock_guard lock(mutex_);
    // Watching a tuple that is already in the table replaces its stream and needs no room, so
    // nothing is evicted for it.
    if (streams_.size() >= limits_.flows && !streams_.contains(inbound)) {
        const auto oldest = std::ranges::min_element(
            streams_, [](const auto& left, const auto& right) { return left.second.lastSeen < right.second.lastSeen; });
        streams_.erase(oldest);
    }
    streams_.insert_or_assign(inbound, Stream{.flow = std::move(flow), .lastSeen = now});
}

bool InboundStreams::copied(std::span<const std::uint8_t> packet, double now, FlowSource::Delegate& filter) {
    const auto segment = segmentOf(packet);
    if (!segment) return false;
    std::lock_guard lock(mutex_);
    const auto found = streams_.find(segment->tuple);
    if (found == streams_.end()) return false;
    auto& stream = found->second;
    stream.lastSeen = now;
    Outcome outcome;
    if (segment->tuple.protocol == tcpProtocol) {
        outcome = readSegment(stream, segment->sequence, segment->flags & TCPSegment::syn, segment->payload, filter);
        // Only a stream still being read gets here, so a filter that has finished with the flow
        // hears nothing of its end. A reset ends the stream without reporting the data complete.
        if (outcome == Outcome::reading && (segment->flags & (finFlag | rstFlag))) {
            // The answers end here; whatever came early and was never joined is lost with them.
            if (segment->flags & finFlag) filter.handleInboundDataComplete(*stream.flow);
            outcome = Outcome::done;
        }
    } else {
        outcome = readStream(stream, stream.next, segment->payload, filter);
    }
    if (outcome != Outcome::reading) streams_.erase(found);
    return outcome == Outcome::dropAsked;
}

InboundStreams::Outcome InboundStreams::readSegment(Stream& stream, std::uint32_t sequence, bool syn,
                                                    std::span<const std::uint8_t> bytes, FlowSource::Delegate& filter) {
    if (syn) {
        // A SYN takes up one sequence number itself: after a SYN of 1000, the byte numbered 1001
        // is at offset 0.
        stream.base = sequence + 1;
        return Outcome::reading;
    }
    if (bytes.empty()) return Outcome::reading;
    if (!stream.base) stream.base = sequence;  // the handshake was missed: count from here
    // Unsigned subtraction carries over the wrap of sequence numbers: with base 0xFFFFFFF0,
    // sequence 0x10 gives offset 32.
    const std::uint32_t relative = sequence - *stream.base;
    // Offsets past 2 GiB are taken as bytes before offset 0 (a retransmit of the handshake's era).
    if (relative >= 0x8000'0000u) return Outcome::reading;
    std::uint64_t offset = relative;
    if (offset + bytes.size() <= stream.next) return Outcome::reading;  // seen before
    // A partly repeated segment loses the part already handed over. With `next` at 100, 50 bytes
    // at offset 80 become 30 bytes at offset 100.
    if (offset < stream.next) {
        bytes = bytes.subspan(stream.next - offset);
        offset = stream.next;
    }
    if (offset > stream.next) {
        // Once the limit is reached, further early segments are discarded and must arrive again to
        // be read. For two segments at the same offset the longer is kept.
        if (stream.early.size() < limits_.earlySegments) {
            auto& kept = stream.early[offset];
            if (kept.size() < bytes.size()) kept.assign(bytes.begin(), bytes.end());
        }
        return Outcome::reading;
    }
    auto outcome = readStream(stream, offset, bytes, filter);
    // Segments that came early follow once the gap before them is filled.
    while (outcome == Outcome::reading && !stream.early.empty() && stream.early.begin()->first <= stream.next) {
        auto node = stream.early.extract(stream.early.begin());
        // A kept segment may overlap what filled the gap. With `next` at 150, one of 50 bytes at
        // offset 130 skips 20 and hands over 30; one of 10 bytes there has nothing new and is
        // dropped.
        const auto skip = stream.next - node.key();
        if (skip < node.mapped().size()) {
            outcome = readStream(stream, stream.next, std::span(node.mapped()).subspan(skip), filter);
        }
    }
    return outcome;
}

InboundStreams::Outcome InboundStreams::readStream(Stream& stream, std::uint64_t offset,
                                                   std::span<const std::uint8_t> bytes, FlowSource::Delegate& filter) {
    const auto verdict = filter.handleInboundData(*stream.flow, offset, bytes);
    // Moved on whatever the verdict; for a datagram flow this is what gives the next datagram its
    // offset.
    stream.next = offset + bytes.size();
    switch (verdict.kind) {
        case DataVerdict::Kind::passAndPeek: return Outcome::reading;
        case DataVerdict::Kind::allow: return Outcome::done;
        case DataVerdict::Kind::drop: return Outcome::dropAsked;
    }
    return Outcome::done;
}

void InboundStreams::forgetIdle(double now) {
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [&](const auto& entry) { return now - entry.second.lastSeen > limits_.idle; });
}

std::size_t InboundStreams::watched() const {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

}  // namespace tolva
