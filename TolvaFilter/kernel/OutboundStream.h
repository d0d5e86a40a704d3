#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace tolva {

// The outbound byte stream of one peeked TCP connection, rebuilt from its segments by sequence
// number into stream offsets (0 is the first byte after the SYN). Bytes already passed on are
// not taken again when a retransmit brings them; a segment that comes early waits until the gap
// before it is filled; where copies overlap, the bytes seen first are kept.
class OutboundStream {
public:
    // What became of a segment's bytes.
    enum class Placement {
        passed,    // every byte of it was passed on already: a retransmit
        known,     // every byte of it is kept already, not all passed: a resend of kept bytes
        buffered,  // it brought new bytes, which wait to be read (in order, or after a gap)
    };

    // `firstSequence`: the sequence number of offset 0 (the SYN's plus one).
    explicit OutboundStream(std::uint32_t firstSequence) : first_(firstSequence) {}

    Placement add(std::uint32_t sequence, std::span<const std::uint8_t> payload);

    // The stream offset just past the segment's last byte (sequence numbers wrap; offsets do not).
    std::uint64_t endOffset(std::uint32_t sequence, std::size_t length) const;

    // The offset of the first byte not passed on yet, and the bytes from there that follow one
    // another without a gap.
    std::uint64_t passedOffset() const { return passed_; }
    std::span<const std::uint8_t> unpassed() const { return contiguous_; }
    // Passes on the first `count` unpassed bytes (no more than there are).
    void pass(std::uint64_t count);

    // Bytes kept: the unpassed ones and those waiting behind a gap.
    std::size_t buffered() const;

private:
    // The segment's offset relative to the passed point; negative when it starts before it.
    std::int64_t relativeOffset(std::uint32_t sequence) const;
    void joinEarlySegments();

    std::uint32_t first_;
    std::uint64_t passed_ = 0;
    std::vector<std::uint8_t> contiguous_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> early_;  // by offset, after a gap
};

}  // namespace tolva
