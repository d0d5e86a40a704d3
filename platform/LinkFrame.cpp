/*
 * Turns link frames into bytes and back. The factories fill in a frame for each kind, and
 * encoded() writes it as a 4-byte length, highest byte first, followed by the body. On the way in,
 * bodyLength() reads that prefix and decode() parses the body: a kind byte, an 8-byte call id, a
 * byte with the method name's length, the name, then the payload up to the end. The rules tying
 * kinds to names and ids are checked in decode(); encoded() tests sizes only.
 */
#include "LinkFrame.h"

#include <algorithm>

namespace tolva::platform {
namespace {

LinkError malformed(std::string message) { return LinkError{LinkError::Code::malformedFrame, std::move(message)}; }

// Highest byte first. There is no size check, so the caller must have made sure of eight bytes.
std::uint64_t readUInt64(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Writes the low `bytes` bytes of the value, highest first: 300 in 4 bytes becomes 00 00 01 2c.
// Higher bits are dropped silently.
void appendUInt(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Space and DEL fail too, and bytes from 0x80 up fail whether char is signed or not.
bool isMethodName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) { return c > 0x20 && c < 0x7f; });
}

bool hasMethod(LinkFrame::Kind kind) { return kind == LinkFrame::Kind::message || kind == LinkFrame::Kind::call; }
bool hasCallId(LinkFrame::Kind kind) { return kind != LinkFrame::Kind::message && kind != LinkFrame::Kind::admission; }

}  // namespace

LinkFrame LinkFrame::message(std::string method, std::vector<std::uint8_t> payload) {
    return LinkFrame{Kind::message, 0, std::move(method), std::move(payload)};
}

LinkFrame LinkFrame::call(std::uint64_t callId, std::string method, std::vector<std::uint8_t> payload) {
    return LinkFrame{Kind::call, callId, std::move(method), std::move(payload)};
}

LinkFrame LinkFrame::reply(std::uint64_t callId, std::vector<std::uint8_t> payload) {
    return LinkFrame{Kind::reply, callId, {}, std::move(payload)};
}

// The payload is the code byte followed by the text without a terminator; carriedError() takes it
// apart again.
LinkFrame LinkFrame::error(std::uint64_t callId, const LinkError& error) {
    std::vector<std::uint8_t> payload;
    payload.reserve(1 + error.message.size());
    payload.push_back(static_cast<std::uint8_t>(error.code));
    payload.insert(payload.end(), error.message.begin(), error.message.end());
    return LinkFrame{Kind::error, callId, {}, std::move(payload)};
}

LinkFrame LinkFrame::admission() { return LinkFrame{Kind::admission, 0, {}, {}}; }

std::expected<std::vector<std::uint8_t>, LinkError> LinkFrame::encoded(std::uint32_t bodyLimit) const {
    // The length goes out as a single byte: a 256-byte name would be written as length 0 and its
    // bytes read back as payload.
    if (method.size() > maxMethodLength) return std::unexpected(malformed("method name longer than 255 bytes"));
    const auto size = bodySize();
    if (size > bodyLimit) {
        return std::unexpected(LinkError{
            LinkError::Code::frameTooLarge,
            "a frame of " + std::to_string(size) + " bytes exceeds the limit of " + std::to_string(bodyLimit)});
    }
    std::vector<std::uint8_t> out;
    out.reserve(lengthPrefixSize + size);
    // The prefix counts the body only. A call to "ping" with 3 payload bytes has a body of 1 + 8 +
    // 1 + 4 + 3 = 17, so 21 bytes go out.
    appendUInt(out, size, 4);
    out.push_back(static_cast<std::uint8_t>(kind));
    appendUInt(out, callId, 8);
    out.push_back(static_cast<std::uint8_t>(method.size()));
    out.insert(out.end(), method.begin(), method.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Applies no limit; the result is whatever the peer sent. Widening before the shift keeps a first
// byte of 0x80 or more out of the sign bit of an int.
std::uint32_t LinkFrame::bodyLength(std::span<const std::uint8_t, lengthPrefixSize> prefix) {
    return (std::uint32_t{prefix[0]} << 24) | (std::uint32_t{prefix[1]} << 16) | (std::uint32_t{prefix[2]} << 8) |
           std::uint32_t{prefix[3]};
}

std::expected<LinkFrame, LinkError> LinkFrame::decode(std::span<const std::uint8_t> body, std::uint32_t bodyLimit) {
    // The fixed-position reads below rely on this check.
    if (body.size() < headerSize) return std::unexpected(malformed("frame shorter than its header"));
    if (body.size() > bodyLimit) return std::unexpected(LinkError{LinkError::Code::frameTooLarge, "frame too large"});
    const auto rawKind = body[0];
    if (rawKind < 1 || rawKind > 5) return std::unexpected(malformed("unknown frame kind " + std::to_string(rawKind)));
    LinkFrame frame;
    frame.kind = static_cast<Kind>(rawKind);
    frame.callId = readUInt64(body.subspan(1, 8));
    const std::size_t methodLength = body[9];
    // Must come before the name is copied: a 12-byte body claiming a 5-byte name would need 15
    // bytes.
    if (headerSize + methodLength > body.size()) return std::unexpected(malformed("method name runs past the frame"));
    frame.method.assign(reinterpret_cast<const char*>(body.data() + headerSize), methodLength);

    if (hasMethod(frame.kind) != !frame.method.empty())
        return std::unexpected(malformed("method name where none belongs, or none where one must be"));
    if (!frame.method.empty() && !isMethodName(frame.method))
        return std::unexpected(malformed("method name is not printable ASCII"));
    // Refuses both mismatches: a reply with id 0 and a message with id 7.
    if (hasCallId(frame.kind) != (frame.callId != 0))
        return std::unexpected(malformed("call id 0 is only for messages and admissions"));
    if (frame.kind == Kind::admission && body.size() != headerSize)
        return std::unexpected(malformed("an admission carries nothing"));
    // Only the presence of a code is checked here; carriedError() checks its range.
    if (frame.kind == Kind::error && body.size() == headerSize)
        return std::unexpected(malformed("error frame without a code"));

    frame.payload.assign(body.begin() + static_cast<std::ptrdiff_t>(headerSize + methodLength), body.end());
    return frame;
}

// Needs just the first nine bytes of a body, so a call can be identified without decoding the
// whole frame.
std::optional<std::uint64_t> LinkFrame::callIdOfCall(std::span<const std::uint8_t> head) {
    if (head.size() < 9 || head[0] != static_cast<std::uint8_t>(Kind::call)) return std::nullopt;
    const auto id = readUInt64(head.subspan(1, 8));
    return id == 0 ? std::nullopt : std::optional(id);
}

LinkError LinkFrame::carriedError() const {
    if (payload.empty()) return malformed("error frame without a code");
    const auto code = payload.front();
    std::string text(payload.begin() + 1, payload.end());
    // An unknown code, such as 11, becomes malformedFrame but keeps its text. A code added to
    // LinkError must also move lastCode, or it ends up here.
    if (code < 1 || code > static_cast<std::uint8_t>(LinkError::lastCode)) return malformed(std::move(text));
    return LinkError{static_cast<LinkError::Code>(code), std::move(text)};
}

}  // namespace tolva::platform
