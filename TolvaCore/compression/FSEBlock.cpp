#include "compression/FSEBlock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <numeric>

#include "compression/BlockFormat.h"

namespace tolva::LZFSE::FSEBlock {
namespace {

constexpr int lSymbols = 20, mSymbols = 20, dSymbols = 64, literalSymbols = 256;
constexpr int lStates = 64, mStates = 64, dStates = 256, literalStates = 1024;
constexpr std::uint32_t maxMatches = 10000;
constexpr std::uint32_t maxLiterals = 4 * maxMatches;
// The plain header is the C structure of the format: seven 32-bit counts, the literal stream's
// bits and four states, the triple stream's bits and three states, the four frequency tables,
// padded to a multiple of four bytes.
constexpr std::size_t v1HeaderSize = 772;
constexpr std::size_t v2FixedHeaderSize = 32;

// Extra bits and base values of the literal-length, match-length and distance symbols.
constexpr std::array<std::uint8_t, lSymbols> lExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::int32_t, lSymbols> lBaseValue = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                           10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr std::array<std::uint8_t, mSymbols> mExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::int32_t, mSymbols> mBaseValue = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                           10, 11, 12, 13, 14, 15, 16, 24, 56, 312};
constexpr std::array<std::uint8_t, dSymbols> dExtraBits = {
    0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  5,  5,
    5,  5,  6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10,
    11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};
constexpr std::array<std::int32_t, dSymbols> dBaseValue = {
    0,     1,     2,     3,     4,     6,     8,     10,     12,     16,     20,     24,    28,
    36,    44,    52,    60,    76,    92,    108,   124,    156,    188,    220,    252,   316,
    380,   444,   508,   636,   764,   892,   1020,  1276,   1532,   1788,   2044,   2556,  3068,
    3580,  4092,  5116,  6140,  7164,  8188,  10236, 12284,  14332,  16380,  20476,  24572, 28668,
    32764, 40956, 49148, 57340, 65532, 81916, 98300, 114684, 131068, 163836, 196604, 229372};

struct Header {
    std::uint32_t rawBytes = 0;
    std::uint32_t literalCount = 0;
    std::uint32_t matchCount = 0;
    std::uint64_t literalPayloadBytes = 0;
    std::uint64_t triplePayloadBytes = 0;
    std::int32_t literalBits = 0;
    std::array<std::uint16_t, 4> literalStates{};
    std::int32_t tripleBits = 0;
    std::uint16_t lState = 0, mState = 0, dState = 0;
    // The four frequency tables one after another: lengths, match lengths, distances, literals.
    std::array<std::uint16_t, lSymbols + mSymbols + dSymbols + literalSymbols> frequencies{};

    std::span<const std::uint16_t> lFrequencies() const { return std::span(frequencies).subspan(0, lSymbols); }
    std::span<const std::uint16_t> mFrequencies() const { return std::span(frequencies).subspan(lSymbols, mSymbols); }
    std::span<const std::uint16_t> dFrequencies() const {
        return std::span(frequencies).subspan(lSymbols + mSymbols, dSymbols);
    }
    std::span<const std::uint16_t> literalFrequencies() const {
        return std::span(frequencies).subspan(lSymbols + mSymbols + dSymbols);
    }
};

std::uint32_t field(std::uint64_t packed, int offset, int bits) {
    return static_cast<std::uint32_t>((packed >> offset) & ((std::uint64_t{1} << bits) - 1));
}

// The plain header's fields at their byte offsets.
Header readV1Header(const std::uint8_t* bytes) {
    Header h;
    h.rawBytes = format::load32(bytes + 4);
    h.literalCount = format::load32(bytes + 12);
    h.matchCount = format::load32(bytes + 16);
    h.literalPayloadBytes = format::load32(bytes + 20);
    h.triplePayloadBytes = format::load32(bytes + 24);
    h.literalBits = static_cast<std::int32_t>(format::load32(bytes + 28));
    for (int i = 0; i < 4; ++i)
        h.literalStates[i] = static_cast<std::uint16_t>(format::loadLittleEndian(bytes + 32 + 2 * i, 2));
    h.tripleBits = static_cast<std::int32_t>(format::load32(bytes + 40));
    h.lState = static_cast<std::uint16_t>(format::loadLittleEndian(bytes + 44, 2));
    h.mState = static_cast<std::uint16_t>(format::loadLittleEndian(bytes + 46, 2));
    h.dState = static_cast<std::uint16_t>(format::loadLittleEndian(bytes + 48, 2));
    for (std::size_t i = 0; i < h.frequencies.size(); ++i) {
        h.frequencies[i] = static_cast<std::uint16_t>(format::loadLittleEndian(bytes + 50 + 2 * i, 2));
    }
    return h;
}

// One frequency of the packed tables: a prefix code read from the low bits, giving the value and
// how many bits it took.
std::pair<std::uint16_t, int> packedFrequency(std::uint32_t bits) {
    static constexpr std::array<std::int8_t, 32> lengths = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                                            2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    static constexpr std::array<std::int8_t, 32> values = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1,
                                                           0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};
    const int length = lengths[bits & 31];
    if (length == 8) return {static_cast<std::uint16_t>(8 + ((bits >> 4) & 0xF)), length};
    if (length == 14) return {static_cast<std::uint16_t>(24 + ((bits >> 4) & 0x3FF)), length};
    return {static_cast<std::uint16_t>(values[bits & 31]), length};
}

// The packed header: three 64-bit words of counts and states, then the frequency tables in
// prefix code up to the header's stated size (all zero when it stops after the words).
std::expected<Header, DecodeError> readV2Header(std::span<const std::uint8_t> header) {
    const std::uint64_t v0 = format::load64(header.data() + 8);
    const std::uint64_t v1 = format::load64(header.data() + 16);
    const std::uint64_t v2 = format::load64(header.data() + 24);
    Header h;
    h.rawBytes = format::load32(header.data() + 4);
    h.literalCount = field(v0, 0, 20);
    h.literalPayloadBytes = field(v0, 20, 20);
    h.matchCount = field(v0, 40, 20);
    h.literalBits = static_cast<std::int32_t>(field(v0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i) h.literalStates[i] = static_cast<std::uint16_t>(field(v1, 10 * i, 10));
    h.triplePayloadBytes = field(v1, 40, 20);
    h.tripleBits = static_cast<std::int32_t>(field(v1, 60, 3)) - 7;
    h.lState = static_cast<std::uint16_t>(field(v2, 32, 10));
    h.mState = static_cast<std::uint16_t>(field(v2, 42, 10));
    h.dState = static_cast<std::uint16_t>(field(v2, 52, 10));

    std::size_t at = v2FixedHeaderSize;
    if (at == header.size()) return h;
    std::uint32_t accumulator = 0;
    int available = 0;
    for (auto& frequency : h.frequencies) {
        while (at < header.size() && available + 8 <= 32) {
            accumulator |= static_cast<std::uint32_t>(header[at++]) << available;
            available += 8;
        }
        const auto [value, length] = packedFrequency(accumulator);
        if (length > available) return std::unexpected(DecodeError::corrupt);
        frequency = value;
        accumulator >>= length;
        available -= length;
    }
    // The tables end exactly with the header, in its last byte.
    if (available >= 8 || at != header.size()) return std::unexpected(DecodeError::corrupt);
    return h;
}

bool frequenciesFit(std::span<const std::uint16_t> frequencies, int states) {
    return std::accumulate(frequencies.begin(), frequencies.end(), 0) <= states;
}

bool headerIsSound(const Header& h) {
    return h.literalCount <= maxLiterals && h.matchCount <= maxMatches &&
           std::ranges::all_of(h.literalStates, [](std::uint16_t s) { return s < literalStates; }) &&
           h.lState < lStates && h.mState < mStates && h.dState < dStates &&
           frequenciesFit(h.lFrequencies(), lStates) && frequenciesFit(h.mFrequencies(), mStates) &&
           frequenciesFit(h.dFrequencies(), dStates) && frequenciesFit(h.literalFrequencies(), literalStates);
}

// Reads bits from the end of a payload towards its start: the encoder wrote them forwards and
// the decoder takes the last written first. Holds 56 to 63 bits after each refill.
class BackwardBits {
public:
    // Where the payload has fewer bytes left than a refill takes, `readsPastStart` reads zero
    // bytes in their place instead of failing: the literal stream carries no padding of its own,
    // and a sound stream never uses those bits.
    BackwardBits(std::span<const std::uint8_t> payload, bool readsPastStart)
        : payload_(payload), position_(payload.size()), readsPastStart_(readsPastStart) {}

    // `finalBits` is the encoder's count of bits past the last full byte, -8 to 0.
    bool start(std::int32_t finalBits) {
        if (finalBits > 0 || finalBits < -8) return false;
        if (!load(finalBits == 0 ? 7 : 8)) return false;
        count_ = finalBits == 0 ? 56 : finalBits + 64;
        // The encoder leaves the bits above its count clear.
        return count_ == 64 || accumulator_ >> count_ == 0;
    }

    bool refill() { return load((63 - count_) >> 3); }

    std::uint64_t pull(int bits) {
        assert(bits >= 0 && bits <= count_);
        count_ -= bits;
        const std::uint64_t value = accumulator_ >> count_;
        accumulator_ &= (std::uint64_t{1} << count_) - 1;
        return value;
    }

private:
    // Shifts in the `bytes` bytes before the current position, the last of them lowest.
    bool load(int bytes) {
        if (bytes == 0) return true;
        const auto wanted = static_cast<std::size_t>(bytes);
        const std::size_t present = std::min(wanted, position_);
        if (present < wanted && !readsPastStart_) return false;
        position_ -= present;
        const std::uint64_t incoming = format::loadLittleEndian(payload_.data() + position_, static_cast<int>(present));
        // With no byte present the whole load is zeros: shifting by the 64 missing bits is no shift.
        const int missingBits = 8 * static_cast<int>(wanted - present);
        const std::uint64_t shifted = present == 0 ? 0 : incoming << missingBits;
        accumulator_ = bytes == 8 ? shifted : accumulator_ << (8 * bytes) | shifted;
        count_ += 8 * bytes;
        return true;
    }

    std::span<const std::uint8_t> payload_;
    std::size_t position_;
    bool readsPastStart_;
    std::uint64_t accumulator_ = 0;
    int count_ = 0;
};

// For a symbol of frequency f among n states: the states it owns, and how many bits each reads
// to find the next state.
template <class Entry, std::size_t States, class Fill>
void buildTable(std::span<const std::uint16_t> frequencies, std::array<Entry, States>& table, Fill fill) {
    constexpr int states = static_cast<int>(States);
    const int leadingZeros = std::countl_zero(static_cast<std::uint32_t>(states));
    std::size_t next = 0;
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        const int f = frequencies[symbol];
        if (f == 0) continue;
        const int k = std::countl_zero(static_cast<std::uint32_t>(f)) - leadingZeros;
        const int firstShort = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j) {
            if (j < firstShort) {
                fill(table[next++], symbol, k, ((f + j) << k) - states);
            } else {
                fill(table[next++], symbol, k - 1, (j - firstShort) << (k - 1));
            }
        }
    }
}

struct LiteralEntry {
    std::uint8_t bits = 0;
    std::uint8_t symbol = 0;
    std::int16_t delta = 0;
};

struct ValueEntry {
    std::uint8_t totalBits = 0;  // state bits and extra value bits
    std::uint8_t valueBits = 0;
    std::int16_t delta = 0;
    std::int32_t base = 0;
};

template <std::size_t States>
struct ValueDecoder {
    // States no frequency reaches stay zero, so even a forged table leads nowhere undefined.
    std::array<ValueEntry, States> table{};
    std::uint16_t state = 0;

    ValueDecoder(std::span<const std::uint16_t> frequencies, std::span<const std::uint8_t> extraBits,
                 std::span<const std::int32_t> baseValues, std::uint16_t initialState)
        : state(initialState) {
        buildTable(frequencies, table, [&](ValueEntry& e, std::size_t symbol, int k, int delta) {
            e = {static_cast<std::uint8_t>(k + extraBits[symbol]), extraBits[symbol], static_cast<std::int16_t>(delta),
                 baseValues[symbol]};
        });
    }

    std::int32_t next(BackwardBits& bits) {
        const ValueEntry& e = table[state];
        const auto read = static_cast<std::uint32_t>(bits.pull(e.totalBits));
        state = static_cast<std::uint16_t>((e.delta + (read >> e.valueBits)) & (States - 1));
        return e.base + static_cast<std::int32_t>(read & ((1u << e.valueBits) - 1));
    }
};

std::expected<std::vector<std::uint8_t>, DecodeError> decodeLiterals(const Header& h,
                                                                     std::span<const std::uint8_t> payload) {
    std::array<LiteralEntry, literalStates> table{};
    buildTable(h.literalFrequencies(), table, [](LiteralEntry& e, std::size_t symbol, int k, int delta) {
        e = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(symbol), static_cast<std::int16_t>(delta)};
    });
    BackwardBits bits(payload, true);
    if (!bits.start(h.literalBits)) return std::unexpected(DecodeError::corrupt);
    // Four interleaved streams: the encoder pads the count to a multiple of four.
    std::vector<std::uint8_t> literals((h.literalCount + 3) & ~3u);
    std::array<std::uint16_t, 4> states = h.literalStates;
    for (std::size_t i = 0; i < literals.size(); i += 4) {
        if (!bits.refill()) return std::unexpected(DecodeError::corrupt);
        for (std::size_t s = 0; s < 4; ++s) {
            const LiteralEntry& e = table[states[s]];
            literals[i + s] = e.symbol;
            states[s] = static_cast<std::uint16_t>((e.delta + bits.pull(e.bits)) & (literalStates - 1));
        }
    }
    literals.resize(h.literalCount);
    return literals;
}

// Runs the triples: each copies L literals, then M bytes from D back (D 0 repeats the previous
// distance). The block must fill exactly its stated size.
bool decodeTriples(const Header& h, std::span<const std::uint8_t> literals, std::span<const std::uint8_t> payload,
                   std::span<std::uint8_t> output, std::size_t start) {
    BackwardBits bits(payload, false);
    if (!bits.start(h.tripleBits)) return false;
    ValueDecoder<lStates> lengths(h.lFrequencies(), lExtraBits, lBaseValue, h.lState);
    ValueDecoder<mStates> matchLengths(h.mFrequencies(), mExtraBits, mBaseValue, h.mState);
    ValueDecoder<dStates> distances(h.dFrequencies(), dExtraBits, dBaseValue, h.dState);
    std::size_t at = start, literalAt = 0;
    std::int64_t distance = -1;  // none yet
    for (std::uint32_t i = 0; i < h.matchCount; ++i) {
        if (!bits.refill()) return false;
        const auto l = static_cast<std::size_t>(lengths.next(bits));
        const auto m = static_cast<std::size_t>(matchLengths.next(bits));
        if (const std::int32_t d = distances.next(bits); d != 0) distance = d;
        if (l > literals.size() - literalAt || l + m > output.size() - at) return false;
        // An empty block's output and literals may have no storage at all.
        if (l != 0) std::memcpy(output.data() + at, literals.data() + literalAt, l);
        at += l;
        literalAt += l;
        if (distance < 0 || static_cast<std::size_t>(distance) > at) return false;
        const auto back = static_cast<std::size_t>(distance);
        std::uint8_t* to = output.data() + at;
        if (back >= m) {
            std::memcpy(to, to - back, m);
        } else {
            for (std::size_t j = 0; j < m; ++j) to[j] = to[j - back];  // overlapping: repeat
        }
        at += m;
    }
    return at == output.size();
}

}  // namespace

std::expected<std::size_t, DecodeError> decode(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out,
                                               std::size_t maxDecodedSize) {
    const bool packed = format::load32(block.data()) == format::fseV2Magic;
    std::size_t headerSize = packed ? v2FixedHeaderSize : v1HeaderSize;
    if (block.size() < headerSize) return std::unexpected(DecodeError::truncated);
    Header header;
    if (packed) {
        headerSize = format::load32(block.data() + 24);
        if (headerSize < v2FixedHeaderSize) return std::unexpected(DecodeError::corrupt);
        if (block.size() < headerSize) return std::unexpected(DecodeError::truncated);
        auto read = readV2Header(block.first(headerSize));
        if (!read) return std::unexpected(read.error());
        header = *read;
    } else {
        header = readV1Header(block.data());
    }
    if (!headerIsSound(header)) return std::unexpected(DecodeError::corrupt);
    const std::uint64_t blockSize = headerSize + header.literalPayloadBytes + header.triplePayloadBytes;
    if (block.size() < blockSize) return std::unexpected(DecodeError::truncated);
    if (header.rawBytes > maxDecodedSize - out.size()) return std::unexpected(DecodeError::tooLarge);

    const auto literalPayload = block.subspan(headerSize, header.literalPayloadBytes);
    const auto triplePayload = block.subspan(headerSize + header.literalPayloadBytes, header.triplePayloadBytes);
    const auto literals = decodeLiterals(header, literalPayload);
    if (!literals) return std::unexpected(literals.error());
    const std::size_t start = out.size();
    out.resize(start + header.rawBytes);
    if (!decodeTriples(header, *literals, triplePayload, out, start)) {
        out.resize(start);
        return std::unexpected(DecodeError::corrupt);
    }
    return static_cast<std::size_t>(blockSize);
}

}  // namespace tolva::LZFSE::FSEBlock
