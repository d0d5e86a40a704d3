/*
 * Checks the byte form of link frames from both ends. Frames built by the factory functions are
 * encoded, have their four-byte length prefix cut off by a small helper, and go back through
 * decoding, while hand-written bytes show which bodies are refused and with which error code. The
 * reader tests then feed whole streams, prefixes included, to a stateful reader that must give the
 * same pieces wherever the input is split and must not allocate according to an announced length.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "LinkFrame.h"
#include "LinkFrameReader.h"

namespace tolva::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decoding takes the bytes after the length prefix, so this drops the prefix. The input must hold
// at least the prefix, or the iterator range is invalid.
Bytes body(const Bytes& encoded) { return Bytes(encoded.begin() + LinkFrame::lengthPrefixSize, encoded.end()); }

TEST(LinkFrame, EveryKindRoundTripsThroughItsBytes) {
    // The mix covers empty payloads, the frame without call id or method, and a call id that fills
    // all eight bytes, which a narrowing to 32 bits would damage.
    const LinkFrame frames[] = {
        LinkFrame::message("rulesDidChange:", {0, 1, 0xff}),
        LinkFrame::message("flowEvents:", {}),
        LinkFrame::call(7, "ask:reply:", {'{', '}'}),
        LinkFrame::reply(7, {0}),
        LinkFrame::reply(0xfedcba9876543210, {}),
        LinkFrame::error(9, LinkError{LinkError::Code::replyDropped, "gone"}),
        LinkFrame::admission(),
    };
    for (const auto& frame : frames) {
        const auto encoded = frame.encoded();
        ASSERT_TRUE(encoded) << frame.method;
        // The prefix counts the bytes that follow it, not itself, hence the total size minus 4.
        EXPECT_EQ(LinkFrame::bodyLength(std::span<const std::uint8_t, 4>(encoded->data(), 4)), encoded->size() - 4);
        EXPECT_EQ(LinkFrame::decode(body(*encoded)), frame) << frame.method;
    }
    // An error travels as payload bytes, so equal frames alone would not show that code and text
    // can be read back out.
    EXPECT_EQ(LinkFrame::error(9, LinkError{LinkError::Code::replyDropped, "gone"}).carriedError(),
              (LinkError{LinkError::Code::replyDropped, "gone"}));
}

TEST(LinkFrame, WireFormIsLengthKindCallIdMethodPayload) {
    // The body is 1 byte of kind, 8 of call id, 1 of method length, 1 of method and 1 of payload:
    // 12. Numbers go most significant byte first, so 0x0102 ends in 1, 2.
    EXPECT_EQ(LinkFrame::call(0x0102, "m", {0xab}).encoded(),
              (Bytes{0, 0, 0, 12, 2, 0, 0, 0, 0, 0, 0, 1, 2, 1, 'm', 0xab}));
}

TEST(LinkFrame, MalformedBodiesAreRefused) {
    // Builds a body by hand because the encoder may refuse such frames itself. Only the lowest
    // byte of the call id is set, and the method must stay under 256 characters to fit its length
    // byte.
    const auto header = [](std::uint8_t kind, std::uint8_t id, std::string method, Bytes payload = {}) {
        Bytes out{kind, 0, 0, 0, 0, 0, 0, 0, id, static_cast<std::uint8_t>(method.size())};
        for (char c : method) out.push_back(static_cast<std::uint8_t>(c));
        for (auto byte : payload) out.push_back(byte);
        return out;
    };
    // Most cases break a single rule, so that no other check can account for the refusal. In
    // "method past the end" the length byte says 5 while two characters remain.
    const struct {
        const char* name;
        Bytes body;
    } cases[] = {
        {"empty", {}},
        {"shorter than a header", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 0", header(0, 1, "m")},
        {"kind 5", header(5, 1, "m")},
        {"kind 6", header(6, 0, "")},
        {"admission with a call id", header(5, 1, "")},
        {"admission with a payload", header(5, 0, "", {1})},
        {"method past the end", {2, 0, 0, 0, 0, 0, 0, 0, 1, 5, 'a', 'b'}},
        {"message with a call id", header(1, 3, "m")},
        {"call without a call id", header(2, 0, "m")},
        {"call without a method", header(2, 1, "")},
        {"reply with a method", header(3, 1, "m")},
        {"method with a space", header(1, 0, "a b")},
        {"error without a code", header(4, 1, "")},
    };
    for (const auto& c : cases) {
        const auto decoded = LinkFrame::decode(c.body);
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error().code, LinkError::Code::malformedFrame) << c.name;
    }
}

TEST(LinkFrame, OversizedFramesCannotBeEncodedOrDecoded) {
    constexpr std::uint32_t limit = 1024;
    // The limit applies to the body without its prefix: 10 header bytes, 1 for the method and 1013
    // of payload make exactly 1024, which must still pass.
    const auto fitting = LinkFrame::message("m", Bytes(limit - LinkFrame::headerSize - 1, 0));
    ASSERT_TRUE(fitting.encoded(limit));
    EXPECT_TRUE(LinkFrame::decode(body(*fitting.encoded(limit)), limit));

    const auto oneOver = LinkFrame::message("m", Bytes(limit - LinkFrame::headerSize, 0));
    const auto tooLarge = oneOver.encoded(limit);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, LinkError::Code::frameTooLarge);
    // Encoding with the default limit gets the 1025-byte body past the sender, so that the
    // decoder's own check is what refuses it.
    const auto decoded = LinkFrame::decode(body(*oneOver.encoded()), limit);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().code, LinkError::Code::frameTooLarge);
    // The method's length has one byte on the wire, so 255 is the largest it can express.
    EXPECT_FALSE(LinkFrame::message(std::string(256, 'm'), {}).encoded());
}

TEST(LinkFrame, CallIdIsReadFromTheHeadOfACallOnly) {
    const auto call = body(*LinkFrame::call(42, "m", {}).encoded());
    // Kind and call id take 9 bytes, so the id can be read before the rest of the body is there;
    // with 8 bytes its last byte is absent.
    EXPECT_EQ(LinkFrame::callIdOfCall(std::span(call).first(9)), 42u);
    EXPECT_EQ(LinkFrame::callIdOfCall(std::span(call).first(8)), std::nullopt);
    EXPECT_EQ(LinkFrame::callIdOfCall(body(*LinkFrame::reply(42, {}).encoded())), std::nullopt);
}

TEST(LinkFrame, AnUnknownErrorCodeReadsAsMalformed) {
    // The first payload byte of an error is its code and the rest its text. Changing the kind of a
    // reply gives an error with code 200, and the text "x" must survive.
    LinkFrame frame = LinkFrame::reply(1, {200, 'x'});
    frame.kind = LinkFrame::Kind::error;
    EXPECT_EQ(frame.carriedError(), (LinkError{LinkError::Code::malformedFrame, "x"}));
}

TEST(LinkFrameReader, GivesTheSameFramesHoweverTheBytesArePieced) {
    constexpr std::uint32_t limit = 64;
    using Refusal = LinkFrameReader::Refusal;
    Bytes stream;
    const auto append = [&](const Bytes& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
    append(*LinkFrame::message("note", {1, 2}).encoded());
    append(*LinkFrame::call(7, "echo", Bytes(40, 'x')).encoded());
    append(*LinkFrame::call(8, "echo", Bytes(100, 'y')).encoded());  // over the limit, passed over
    append(Bytes{0, 0, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 9, 0});        // a call without a method
    append(Bytes{0, 0, 0, 0});                                       // an empty body
    append(*LinkFrame::admission().encoded());

    // A refusal holds the error, the body length and the call id where one could be read. The
    // oversized call has 10 + 4 + 100 = 114 bytes and still yields id 8. The final admission shows
    // that the reader finds the next frame after each refusal.
    const std::vector<LinkFrameReader::Piece> expected = {
        LinkFrame::message("note", {1, 2}),
        LinkFrame::call(7, "echo", Bytes(40, 'x')),
        Refusal{{LinkError::Code::frameTooLarge, "a frame of 114 bytes exceeds the limit of 64"}, 114, 8},
        Refusal{{LinkError::Code::malformedFrame, "method name where none belongs, or none where one must be"}, 10, 9},
        Refusal{{LinkError::Code::malformedFrame, "frame shorter than its header"}, 0, std::nullopt},
        LinkFrame::admission(),
    };
    // One pass has the whole stream at once, one splits even the length prefixes, and 7 puts the
    // cuts at shifting places within frames.
    for (const std::size_t pieceSize : {stream.size(), std::size_t{1}, std::size_t{7}}) {
        LinkFrameReader reader(limit);
        std::vector<LinkFrameReader::Piece> pieces;
        for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
            // The reader shortens this span as it consumes bytes. One piece may complete several
            // frames, so it is asked until it gives nothing, and by then the span must be empty.
            std::span<const std::uint8_t> bytes(stream.data() + at, std::min(pieceSize, stream.size() - at));
            while (auto piece = reader.next(bytes)) pieces.push_back(std::move(*piece));
            EXPECT_TRUE(bytes.empty()) << pieceSize;
        }
        EXPECT_EQ(pieces, expected) << "pieces of " << pieceSize;
    }
}

// Bytes the allocator holds for the program, in its heap and in mappings of their own.
std::int64_t allocatedBytes() {
    // Both counts are needed: glibc serves large requests by separate mappings, which the heap
    // figure leaves out.
    const auto info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

TEST(LinkFrameReader, HoldsOnlyTheBytesThatCameNotTheLengthAnnounced) {
    constexpr std::uint32_t announced = 96u << 20;
    LinkFrameReader reader(128u << 20);
    const Bytes start = {0x06, 0x00, 0x00, 0x00, 1, 2, 3};  // a 96 MiB frame's length and first bytes
    std::span<const std::uint8_t> bytes(start);
    // Taken after the reader and the input exist, so the difference covers only what reading
    // allocates. A buffer of the announced 96 MiB would far exceed the 12 MiB allowed.
    const auto before = allocatedBytes();
    EXPECT_FALSE(reader.next(bytes));
    EXPECT_LT(allocatedBytes() - before, std::int64_t{announced} / 8);
}

}  // namespace
}  // namespace tolva::platform
