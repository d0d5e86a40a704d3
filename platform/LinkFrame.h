#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "LinkError.h"

namespace tolva::platform {

// One unit on the application–filter socket:
//
//   u32  body length (big-endian), then the body:
//   u8   kind (message, call, reply, error, admission)
//   u64  call id (big-endian): 0 for a message or an admission, the caller's number for the
//        other kinds
//   u8   method name length, then the method name (printable ASCII; only messages and calls)
//   ...  payload, up to the end of the body (an error's payload is a code byte and its text)
//
// The admission is the listener's first frame on a connection: it tells the client that it
// passed the listener's check and may now send.
struct LinkFrame {
    enum class Kind : std::uint8_t { message = 1, call = 2, reply = 3, error = 4, admission = 5 };

    static constexpr std::size_t lengthPrefixSize = 4;
    static constexpr std::size_t headerSize = 1 + 8 + 1;
    // The usual limit on a body: large enough for a shield set of several million names. A
    // longer body is refused unread, so a wrong length cannot make the reader allocate gigabytes.
    static constexpr std::uint32_t maxBodySize = 128u << 20;
    static constexpr std::size_t maxMethodLength = 255;

    Kind kind = Kind::message;
    std::uint64_t callId = 0;
    std::string method;
    std::vector<std::uint8_t> payload;

    static LinkFrame message(std::string method, std::vector<std::uint8_t> payload);
    static LinkFrame call(std::uint64_t callId, std::string method, std::vector<std::uint8_t> payload);
    static LinkFrame reply(std::uint64_t callId, std::vector<std::uint8_t> payload);
    static LinkFrame error(std::uint64_t callId, const LinkError& error);
    static LinkFrame admission();

    // The body length this frame encodes to.
    std::size_t bodySize() const { return headerSize + method.size() + payload.size(); }
    // Length prefix and body, ready to write; fails when the body exceeds `bodyLimit` or the
    // method name is too long.
    std::expected<std::vector<std::uint8_t>, LinkError> encoded(std::uint32_t bodyLimit = maxBodySize) const;

    // The body length announced by a length prefix.
    static std::uint32_t bodyLength(std::span<const std::uint8_t, lengthPrefixSize> prefix);
    // The frame in `body` (the bytes after the length prefix), or why it is malformed or longer
    // than `bodyLimit`.
    static std::expected<LinkFrame, LinkError> decode(std::span<const std::uint8_t> body,
                                                      std::uint32_t bodyLimit = maxBodySize);
    // The call id of a call whose body starts with `head`, read without the rest of the body
    // (for refusing an oversized call with an answer).
    static std::optional<std::uint64_t> callIdOfCall(std::span<const std::uint8_t> head);
    // The error carried by an error frame's payload; an unknown code reads as malformedFrame.
    LinkError carriedError() const;

    friend bool operator==(const LinkFrame&, const LinkFrame&) = default;
};

}  // namespace tolva::platform
