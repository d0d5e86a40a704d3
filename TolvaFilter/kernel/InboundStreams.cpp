#include "kernel/InboundStreams.h"

#include <algorithm>

namespace tolva {
namespace {

constexpr std::uint8_t tcpProtocol = 6;
constexpr std::uint8_t finFlag = 0x01;
constexpr std::uint8_t synFlag = 0x02;
constexpr std::uint8_t rstFlag = 0x04;

std::uint16_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// What one TCP segment or UDP datagram carries.
struct Segment {
    PacketTuple tuple;
    std::uint32_t sequence = 0;
    std::uint8_t flags = 0;
    std::span<const std::uint8_t> payload;
};

std::optional<Segment> segmentOf(std::span<const std::uint8_t> packet) {
    const auto located = PacketTuple::locate(packet);
    if (!located) return std::nullopt;
    // The IP length, not the copy's, ends the payload: a short frame may carry padding.
    const std::size_t ipLength =
        located->tuple.family == PacketTuple::Family::ipv4 ? bigEndian16(packet, 2) : 40u + bigEndian16(packet, 4);
    const auto end = std::min(packet.size(), ipLength);
    const std::size_t at = located->transportOffset;
    Segment segment{.tuple = located->tuple};
    std::size_t payload = 0;
    if (located->tuple.protocol == tcpProtocol) {
        if (end < at + 20) return std::nullopt;
        segment.sequence = bigEndian32(packet, at + 4);
        segment.flags = packet[at + 13];
        payload = at + (packet[at + 12] >> 4) * 4u;
    } else {
        payload = at + 8;
    }
    if (payload > end) return std::nullopt;
    segment.payload = packet.subspan(payload, end - payload);
    return segment;
}

}  // namespace

InboundStreams::InboundStreams(Limits limits) : limits_(limits) {}

void InboundStreams::watch(const PacketTuple& inbound, std::shared_ptr<SourceFlow> flow, double now) {
    std::lock_guard lock(mutex_);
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
        outcome = readSegment(stream, segment->sequence, segment->flags & synFlag, segment->payload, filter);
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
        stream.base = sequence + 1;
        return Outcome::reading;
    }
    if (bytes.empty()) return Outcome::reading;
    if (!stream.base) stream.base = sequence;  // the handshake was missed: count from here
    const std::uint32_t relative = sequence - *stream.base;
    // Offsets past 2 GiB are taken as bytes before offset 0 (a retransmit of the handshake's era).
    if (relative >= 0x8000'0000u) return Outcome::reading;
    std::uint64_t offset = relative;
    if (offset + bytes.size() <= stream.next) return Outcome::reading;  // seen before
    if (offset < stream.next) {
        bytes = bytes.subspan(stream.next - offset);
        offset = stream.next;
    }
    if (offset > stream.next) {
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
