/*
 * Assembles messages from chunks of any size in two phases, the prefix and then the body; progress
 * is kept in members, so either may be split over many calls.
 */
#include "NativeMessageReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolva {

std::optional<NativeMessageReader::Piece> NativeMessageReader::next(std::span<const std::uint8_t>& bytes) {
    if (!inBody_) {
        const std::size_t take = std::min(lengthPrefixSize - prefixHave_, bytes.size());
        std::copy_n(bytes.begin(), take, prefix_.begin() + static_cast<std::ptrdiff_t>(prefixHave_));
        prefixHave_ += take;
        bytes = bytes.subspan(take);
        if (prefixHave_ < lengthPrefixSize) return std::nullopt;
        std::memcpy(&length_, prefix_.data(), lengthPrefixSize);  // the machine's own byte order
        prefixHave_ = 0;
        inBody_ = true;
        bodyHave_ = 0;
        body_.clear();
        if (length_ <= limit_) body_.reserve(length_);
    }

    // With a length of 10 and body chunks of 4 and 8 bytes, this takes 4, then 6, and leaves 2 for
    // the next prefix. A length of 0 ends at once with an empty message.
    const std::size_t take = std::min<std::size_t>(length_ - bodyHave_, bytes.size());
    if (length_ <= limit_) body_.insert(body_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bodyHave_ += take;
    bytes = bytes.subspan(take);
    if (bodyHave_ < length_) return std::nullopt;

    inBody_ = false;
    if (length_ > limit_) return Oversized{length_};
    return Message{std::exchange(body_, {})};
}

std::size_t NativeMessageReader::missingBytes() const {
    if (inBody_) return length_ - bodyHave_;
    return prefixHave_ > 0 ? lengthPrefixSize - prefixHave_ : 0;
}

}  // namespace tolva
