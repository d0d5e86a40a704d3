#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compression/LZFSE.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

Bytes fixture(const std::string& name) { return testing::fixtureBytes("lzfse/" + name); }

// The generator of tests/fixtures/lzfse/make-inputs.py.
Bytes wordsText(std::size_t size) {
    std::uint32_t state = 0x2545F491;
    const char* words[] = {"router", "printer", "camera", "tv", "speaker", "phone", "laptop", "gateway"};
    std::string out;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t r = state >> 16;
        if (r % 4 == 0) {
            state = state * 1103515245u + 12345u;
            char hex[5];
            std::snprintf(hex, sizeof hex, "%04x", state >> 16);
            out += hex;
        } else {
            out += words[r % 8];
        }
        out += r % 16 == 1 ? '\n' : ' ';
    }
    out.resize(size);
    return bytesOf(out);
}

Bytes runsText() { return bytesOf("abcdefghij" + std::string(9000, 'z') + "end of the run"); }

void append32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Every LZVN opcode once: literals alone (short and long), literal-and-match with small, medium,
// large and the previous distance, matches alone (short and long), a no-op, the end.
const Bytes everyOpcode = [] {
    Bytes payload = {0xE3, 'a',  'b',  'c', 0x40, 0x03, 'd',  0x4E, 'e',  0xA4, 0x31, 0x00,
                     0x87, 0x1E, 0x00, 'x', 'y',  0xF2, 0xF0, 0x04, 0x0E, 0xE0, 0x01};
    for (char c = 'A'; c <= 'Q'; ++c) payload.push_back(static_cast<std::uint8_t>(c));
    payload.insert(payload.end(), {0x06, 0, 0, 0, 0, 0, 0, 0});
    return payload;
}();
constexpr std::string_view everyOpcodeText =
    "abcdbcdecdecabcdbcdecdecabcdbcdexybcdecdecabcdbcdecdecabcdbABCDEFGHIJKLMNOPQ";

Bytes lzvnBlock(const Bytes& payload, std::uint32_t rawSize) {
    Bytes block;
    append32(block, 0x6e787662);  // "bvxn"
    append32(block, rawSize);
    append32(block, static_cast<std::uint32_t>(payload.size()));
    block.insert(block.end(), payload.begin(), payload.end());
    return block;
}

Bytes rawBlock(std::string_view text) {
    Bytes block;
    append32(block, 0x2d787662);  // "bvx-"
    append32(block, static_cast<std::uint32_t>(text.size()));
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

Bytes withEnd(Bytes stream) {
    append32(stream, 0x24787662);  // "bvx$"
    return stream;
}

// The stream without its closing "bvx$".
Bytes withoutEnd(const Bytes& stream) { return Bytes(stream.begin(), stream.end() - 4); }

TEST(LZFSE, DecodesStreamsOfTheReferenceEncoder) {
    EXPECT_EQ(LZFSE::decode(fixture("words.v2.lzfse")), wordsText(120000));  // two packed-header blocks
    EXPECT_EQ(LZFSE::decode(fixture("words.v1.lzfse")), wordsText(20000));   // a plain-header block
    EXPECT_EQ(LZFSE::decode(fixture("runs.v2.lzfse")), runsText());          // repeated distances
}

TEST(LZFSE, DecodesRawAndLZVNBlocksAndMixedStreams) {
    EXPECT_EQ(LZFSE::decode(withEnd(lzvnBlock(everyOpcode, everyOpcodeText.size()))), bytesOf(everyOpcodeText));
    EXPECT_EQ(LZFSE::decode(withEnd(rawBlock("plain"))), bytesOf("plain"));
    EXPECT_EQ(LZFSE::decode(withEnd({})), Bytes{});

    Bytes mixed = rawBlock("head ");
    const Bytes lzvn = lzvnBlock(everyOpcode, everyOpcodeText.size());
    const Bytes fse = withoutEnd(fixture("runs.v2.lzfse"));
    mixed.insert(mixed.end(), lzvn.begin(), lzvn.end());
    mixed.insert(mixed.end(), fse.begin(), fse.end());
    Bytes expected = bytesOf("head ");
    expected.insert(expected.end(), everyOpcodeText.begin(), everyOpcodeText.end());
    const Bytes runs = runsText();
    expected.insert(expected.end(), runs.begin(), runs.end());
    EXPECT_EQ(LZFSE::decode(withEnd(mixed)), expected);

    // A match may reach back into the block before: "bvxn" copying the raw block's bytes.
    Bytes reaching = rawBlock("abcd");
    const Bytes copyBack = lzvnBlock({0x08, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0}, 4);  // match 4 from 4 back
    reaching.insert(reaching.end(), copyBack.begin(), copyBack.end());
    EXPECT_EQ(LZFSE::decode(withEnd(reaching)), bytesOf("abcdabcd"));
}

TEST(LZFSE, EncodesWhatItAndOtherDecodersRead) {
    std::mt19937 random(7);
    Bytes noise(5000);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    Bytes longRuns = runsText();
    longRuns.insert(longRuns.end(), 70000, 'q');  // matches far longer than one opcode holds
    const Bytes inputs[] = {{}, bytesOf("abc"), wordsText(120000), noise, longRuns, bytesOf(everyOpcodeText)};
    for (const auto& input : inputs) {
        const Bytes stream = LZFSE::encode(input);
        EXPECT_EQ(LZFSE::decode(stream), input) << input.size() << " bytes";
    }
    // Text shrinks into an LZVN block; noise stays raw rather than grow.
    const Bytes text = LZFSE::encode(wordsText(120000));
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 4), bytesOf("bvxn"));
    EXPECT_LT(text.size(), 60000u);
    const Bytes kept = LZFSE::encode(noise);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 4), bytesOf("bvx-"));
}

TEST(LZFSE, RefusesEveryCutStream) {
    const Bytes streams[] = {fixture("words.v2.lzfse"),  fixture("words.v1.lzfse"),
                             fixture("runs.v2.lzfse"),   withEnd(lzvnBlock(everyOpcode, everyOpcodeText.size())),
                             withEnd(rawBlock("plain")), LZFSE::encode(wordsText(3000))};
    for (const auto& stream : streams) {
        // Every cut in the small streams; in the large one, cuts spread over it and its blocks' ends.
        const std::size_t step = stream.size() > 10000 ? 61 : 1;
        for (std::size_t size = 0; size < stream.size(); size += step) {
            const auto decoded = LZFSE::decode(std::span(stream).first(size));
            ASSERT_FALSE(decoded) << size << " of " << stream.size();
        }
    }
}

// A packed header with one field replaced: `word` is one of its three 64-bit words.
Bytes patchedV2(Bytes stream, int word, int offset, int bits, std::uint64_t value) {
    const std::size_t at = 8 + 8 * static_cast<std::size_t>(word);
    std::uint64_t packed = 0;
    for (int i = 7; i >= 0; --i) packed = packed << 8 | stream[at + i];
    const std::uint64_t mask = ((std::uint64_t{1} << bits) - 1) << offset;
    packed = (packed & ~mask) | (value << offset & mask);
    for (int i = 0; i < 8; ++i) stream[at + i] = static_cast<std::uint8_t>(packed >> (8 * i));
    return stream;
}

TEST(LZFSE, RefusesCorruptBlocks) {
    using LZFSE::DecodeError;
    const Bytes runs = fixture("runs.v2.lzfse");
    Bytes lyingSize = runs;
    lyingSize[4] += 1;  // one byte more than the triples write
    Bytes badOpcode = everyOpcode;
    badOpcode[20] = 0x70;  // in place of the no-op: an undefined opcode
    Bytes farMatch = everyOpcode;
    farMatch[5] = 0x09;  // distance 9 with only 4 bytes written
    Bytes v1LiteralState = fixture("words.v1.lzfse");
    v1LiteralState[33] = 0x04;  // literal state 1024 and more

    const std::pair<Bytes, DecodeError> cases[] = {
        {bytesOf("bvxZ0000"), DecodeError::corrupt},
        {lyingSize, DecodeError::corrupt},
        {patchedV2(runs, 0, 40, 20, 10001), DecodeError::corrupt},  // more matches than a block holds
        {patchedV2(runs, 2, 32, 10, 64), DecodeError::corrupt},     // a length state beyond its table
        {patchedV2(runs, 2, 0, 32, 31), DecodeError::corrupt},      // a header shorter than its fixed part
        {patchedV2(runs, 2, 0, 32, 157), DecodeError::corrupt},     // frequency tables cut short
        {v1LiteralState, DecodeError::corrupt},
        {withEnd(lzvnBlock(badOpcode, everyOpcodeText.size())), DecodeError::corrupt},
        {withEnd(lzvnBlock(farMatch, everyOpcodeText.size())), DecodeError::corrupt},
        {withEnd(lzvnBlock(everyOpcode, everyOpcodeText.size() + 1)), DecodeError::corrupt},  // ends early
        {withEnd(lzvnBlock(everyOpcode, everyOpcodeText.size() - 1)), DecodeError::corrupt},  // overruns
        {withEnd(lzvnBlock({0xF4, 0x06, 0, 0, 0, 0, 0, 0, 0}, 4)), DecodeError::corrupt},     // no distance yet
        {withEnd(lzvnBlock({}, 0)), DecodeError::corrupt},                                    // no end opcode
        {patchedV2(runs, 1, 60, 3, 1), DecodeError::corrupt},  // a wrong final bit count for the triple stream
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto decoded = LZFSE::decode(cases[i].first);
        ASSERT_FALSE(decoded) << "case " << i;
        EXPECT_EQ(decoded.error(), cases[i].second) << "case " << i;
    }
}

TEST(LZFSE, RefusesStreamsLargerThanAllowed) {
    EXPECT_EQ(LZFSE::decode(fixture("runs.v2.lzfse"), 9023).error(), LZFSE::DecodeError::tooLarge);
    EXPECT_TRUE(LZFSE::decode(fixture("runs.v2.lzfse"), 9024));
    // A raw block claiming 4 GiB is refused before anything is reserved.
    Bytes forged;
    append32(forged, 0x2d787662);
    append32(forged, 0xFFFFFFFF);
    EXPECT_EQ(LZFSE::decode(forged).error(), LZFSE::DecodeError::tooLarge);
}

// Random damage to real streams: the decoder must answer every one without reading or writing
// out of bounds (the sanitizer build checks that) and never claim more than it may.
TEST(LZFSE, SurvivesRandomCorruption) {
    const Bytes words = fixture("words.v2.lzfse");
    const Bytes streams[] = {fixture("words.v1.lzfse"), fixture("runs.v2.lzfse"), LZFSE::encode(wordsText(4000)),
                             withEnd(lzvnBlock(everyOpcode, everyOpcodeText.size())),
                             Bytes(words.begin(), words.begin() + 6000)};
    std::mt19937 random(22);
    int decodedAnyway = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = streams[round % std::size(streams)];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % damaged.size();
            if (random() % 2) {
                damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            } else {
                damaged[at] = static_cast<std::uint8_t>(random());
            }
        }
        const auto decoded = LZFSE::decode(damaged, 1 << 20);
        if (decoded) {
            ++decodedAnyway;
            EXPECT_LE(decoded->size(), std::size_t{1} << 20);
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000);
    EXPECT_EQ(decodedAnyway + refused, 3000);
}

}  // namespace
}  // namespace tolva
