#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tolva {

// Cuts what a browser writes to its native host into messages: each is a 32-bit length in the
// machine's byte order, then that many bytes of JSON.
//
// A message longer than the limit is passed over unread, so that one oversized message costs
// no memory and the messages after it are still read.
class NativeMessageReader {
public:
    static constexpr std::size_t lengthPrefixSize = 4;

    struct Message {
        std::vector<std::uint8_t> bytes;
        friend bool operator==(const Message&, const Message&) = default;
    };
    // A message that was passed over; `length` is what its prefix said.
    struct Oversized {
        std::uint32_t length = 0;
        friend bool operator==(const Oversized&, const Oversized&) = default;
    };
    using Piece = std::variant<Message, Oversized>;

    explicit NativeMessageReader(std::uint32_t limit) : limit_(limit) {}

    // Takes bytes from the front of `bytes` up to the end of the next whole message and gives it;
    // nothing when `bytes` runs out first (what it held is kept for the next call).
    std::optional<Piece> next(std::span<const std::uint8_t>& bytes);

    // Whether a message has begun and not yet ended. At the end of the input it is a broken one.
    bool isInsideMessage() const { return prefixHave_ > 0 || inBody_; }
    // The bytes a broken message still lacked: of its length prefix, or of its body.
    std::size_t missingBytes() const;

private:
    std::uint32_t limit_;
    std::array<std::uint8_t, lengthPrefixSize> prefix_{};
    std::size_t prefixHave_ = 0;
    bool inBody_ = false;
    std::uint32_t length_ = 0;
    std::size_t bodyHave_ = 0;
    std::vector<std::uint8_t> body_;  // stays empty for a message that is passed over
};

}  // namespace tolva
