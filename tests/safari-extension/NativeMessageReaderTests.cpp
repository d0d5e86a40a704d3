/*
 * Feeds streams of length-prefixed messages to a NativeMessageReader in fragments and compares the
 * pieces it hands back. A stream is built as four length bytes in the machine's own order followed
 * by a body, then delivered in parts of a chosen size. The reader carries its position from one
 * part to the next, so each run starts with a fresh one and afterwards asks it whether it stands
 * inside a message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NativeMessageReader.h"

namespace tolva {
namespace {

using Message = NativeMessageReader::Message;
using Oversized = NativeMessageReader::Oversized;
using Piece = NativeMessageReader::Piece;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t limit = 16;

// The length is written as given, not checked against the body, so a caller can build a message
// that breaks off: 10 with a five-byte body leaves 5 missing.
void append(Bytes& stream, std::uint32_t length, std::string_view body = {}) {
    std::uint8_t prefix[4];
    std::memcpy(prefix, &length, sizeof prefix);
    stream.insert(stream.end(), prefix, prefix + 4);
    stream.insert(stream.end(), body.begin(), body.end());
}

Message message(std::string_view text) { return Message{Bytes(text.begin(), text.end())}; }

// The pieces `reader` finds in `stream` when it arrives `size` bytes at a time.
std::vector<Piece> read(NativeMessageReader& reader, const Bytes& stream, std::size_t size) {
    std::vector<Piece> pieces;
    for (std::size_t offset = 0; offset < stream.size(); offset += size) {
        std::span<const std::uint8_t> part(stream.data() + offset, std::min(size, stream.size() - offset));
        while (const auto next = reader.next(part)) pieces.push_back(*next);
        // The reader must take the whole part before it returns nothing, because the next turn
        // builds a new span and leftover bytes would be lost.
        EXPECT_TRUE(part.empty());
    }
    return pieces;
}

TEST(NativeMessageReader, CutsMessagesOutOfPiecesOfAnySize) {
    Bytes stream;
    append(stream, 16, R"({"hostAccess":1})");
    append(stream, 0);
    append(stream, 17, std::string(17, 'x'));  // one byte over the limit: passed over
    append(stream, 2, "{}");
    const std::vector<Piece> expected = {message(R"({"hostAccess":1})"), message(""), Oversized{17}, message("{}")};

    for (std::size_t size = 1; size <= stream.size(); ++size) {
        NativeMessageReader reader(limit);
        EXPECT_EQ(read(reader, stream, size), expected) << size;
        EXPECT_FALSE(reader.isInsideMessage()) << size;
    }
}

TEST(NativeMessageReader, KnowsWhatABrokenMessageLacks) {
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t missing;
    };
    Bytes body;
    append(body, 10, "{\"a\":");
    Bytes oversized;
    append(oversized, 0xFFFFFFFF, "{}");
    // With two of the four length bytes read, only the other 2 count as missing, since the body's
    // size is not yet known.
    const Case cases[] = {
        {"half a length", {0x05, 0x00}, 2},
        {"a length alone", {0x05, 0x00, 0x00, 0x00}, 5},
        {"half a body", body, 5},
        {"a huge length", oversized, 0xFFFFFFFFu - 2},
    };
    for (const auto& [name, stream, missing] : cases) {
        NativeMessageReader reader(limit);
        EXPECT_TRUE(read(reader, stream, 3).empty()) << name;
        EXPECT_TRUE(reader.isInsideMessage()) << name;
        EXPECT_EQ(reader.missingBytes(), missing) << name;
    }
}

}  // namespace
}  // namespace tolva
