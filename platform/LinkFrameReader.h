#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "LinkError.h"
#include "LinkFrame.h"

namespace tolva::platform {

// Cuts the bytes a connection receives, in whatever pieces they come, into frames.
//
// A body longer than the limit is passed over unread, except for its first bytes, which tell
// whether a caller waits for an answer; a body that does not decode is refused the same way.
class LinkFrameReader {
public:
    // A frame that was not taken, and why; `callId` when it was a call, which is owed an answer.
    struct Refusal {
        LinkError error;
        std::size_t length = 0;  // the body's length
        std::optional<std::uint64_t> callId;

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };
    using Piece = std::variant<LinkFrame, Refusal>;

    explicit LinkFrameReader(std::uint32_t bodyLimit) : bodyLimit_(bodyLimit) {}

    // Takes bytes from the front of `bytes` up to the end of the next whole frame and gives that
    // frame; nothing when `bytes` runs out first (what it held is kept for the next call).
    std::optional<Piece> next(std::span<const std::uint8_t>& bytes);

private:
    std::optional<Piece> finishBody();

    std::uint32_t bodyLimit_;
    std::array<std::uint8_t, LinkFrame::lengthPrefixSize> prefix_{};
    std::size_t prefixHave_ = 0;
    bool inBody_ = false;
    std::uint32_t bodyLength_ = 0;
    std::size_t bodyHave_ = 0;
    std::vector<std::uint8_t> body_;  // the body, or only the head of one that is passed over
};

}  // namespace tolva::platform
