/*
 * Turns TCP segments into one gap-free run of bytes, placed by stream offset. A segment either
 * extends the run or waits in a map until the run reaches it. Passing bytes takes them off the
 * front and moves the passed point by as much, so the end of the run stays put and no waiting
 * segment can become due.
 */
#include "kernel/OutboundStream.h"

#include <algorithm>

namespace tolva {

std::int64_t OutboundStream::relativeOffset(std::uint32_t sequence) const {
    // The arithmetic wraps as sequence numbers do: with first_ at 0xFFFFFFF0 and 32 bytes passed,
    // the passed point is 0x10, so 0x18 gives 8 and 0xFFFFFFF8 gives -24.
    const auto passedSequence = static_cast<std::uint32_t>(first_ + static_cast<std::uint32_t>(passed_));
    // Within 2 GiB of the passed point either way: what a TCP window allows.
    return static_cast<std::int32_t>(sequence - passedSequence);
}

std::uint64_t OutboundStream::endOffset(std::uint32_t sequence, std::size_t length) const {
    const auto end = static_cast<std::int64_t>(passed_) + relativeOffset(sequence) + static_cast<std::int64_t>(length);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

OutboundStream::Placement OutboundStream::add(std::uint32_t sequence, std::span<const std::uint8_t> payload) {
    std::int64_t start = relativeOffset(sequence);
    const auto end = start + static_cast<std::int64_t>(payload.size());
    if (end <= 0) return Placement::passed;
    if (start < 0) {
        payload = payload.subspan(static_cast<std::size_t>(-start));
        start = 0;
    }
    const auto have = static_cast<std::int64_t>(contiguous_.size());
    if (start <= have) {
        if (end <= have) return Placement::known;
        // With 10 bytes kept, a 20-byte segment at -5 is cut to 15 bytes, of which the last 5 are
        // new.
        contiguous_.insert(contiguous_.end(), payload.begin() + (have - start), payload.end());
        joinEarlySegments();
        return Placement::buffered;
    }
    // The key is a full stream offset, so it stays right while passed_ moves on.
    auto& waiting = early_[passed_ + static_cast<std::uint64_t>(start)];
    if (payload.size() <= waiting.size()) return Placement::known;
    waiting.assign(payload.begin(), payload.end());
    return Placement::buffered;
}

void OutboundStream::joinEarlySegments() {
    while (!early_.empty()) {
        const auto next = early_.begin();
        const std::uint64_t have = passed_ + contiguous_.size();
        if (next->first > have) return;
        const std::uint64_t end = next->first + next->second.size();
        if (end > have) {
            // A run ending at 110 takes only the last 5 bytes of a 10-byte segment waiting at 105.
            const auto skip = static_cast<std::ptrdiff_t>(have - next->first);
            contiguous_.insert(contiguous_.end(), next->second.begin() + skip, next->second.end());
        }
        early_.erase(next);
    }
}

void OutboundStream::pass(std::uint64_t count) {
    count = std::min<std::uint64_t>(count, contiguous_.size());
    contiguous_.erase(contiguous_.begin(), contiguous_.begin() + static_cast<std::ptrdiff_t>(count));
    passed_ += count;
}

std::size_t OutboundStream::buffered() const {
    std::size_t total = contiguous_.size();
    // Waiting segments that overlap are each counted in full.
    for (const auto& [offset, bytes] : early_) total += bytes.size();
    return total;
}

}  // namespace tolva
