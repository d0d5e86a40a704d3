/*
 * Walks a stream block by block, choosing a decoder by each block's four-byte magic. The block
 * decoders all append to one output vector, so matches can reach into earlier blocks, and return
 * the bytes they took, magic included, which moves the walk on. The first error ends the walk and
 * the output so far is dropped.
 */
#include <cstring>

#include "compression/BlockFormat.h"
#include "compression/FSEBlock.h"
#include "compression/LZFSE.h"
#include "compression/LZVN.h"

namespace tolva::LZFSE {
namespace {

using Result = std::expected<std::size_t, DecodeError>;

// "bvx-": the size, then the bytes as they are.
Result decodeRaw(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out, std::size_t maxDecodedSize) {
    if (block.size() < 8) return std::unexpected(DecodeError::truncated);
    const std::uint32_t size = format::load32(block.data() + 4);
    // Subtracting cannot wrap, because every block passes this limit before it grows the output.
    if (size > maxDecodedSize - out.size()) return std::unexpected(DecodeError::tooLarge);
    if (block.size() - 8 < size) return std::unexpected(DecodeError::truncated);
    out.insert(out.end(), block.begin() + 8, block.begin() + 8 + size);
    return 8 + std::size_t{size};
}

// "bvxn": the decoded size and the payload size, then the LZVN payload.
Result decodeLZVN(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out, std::size_t maxDecodedSize) {
    if (block.size() < 12) return std::unexpected(DecodeError::truncated);
    const std::uint32_t rawSize = format::load32(block.data() + 4);
    const std::uint32_t payloadSize = format::load32(block.data() + 8);
    if (rawSize > maxDecodedSize - out.size()) return std::unexpected(DecodeError::tooLarge);
    if (block.size() - 12 < payloadSize) return std::unexpected(DecodeError::truncated);
    const std::size_t start = out.size();
    // The LZVN decoder writes into a span of fixed size and succeeds only when it is filled
    // exactly, so the output grows first.
    out.resize(start + rawSize);
    if (!LZVN::decode(block.subspan(12, payloadSize), out, start)) {
        out.resize(start);
        return std::unexpected(DecodeError::corrupt);
    }
    return 12 + std::size_t{payloadSize};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::span<const std::uint8_t> stream,
                                                             std::size_t maxDecodedSize) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (true) {
        const auto rest = stream.subspan(at);
        // Even the end marker needs four bytes, so an empty stream counts as truncated.
        if (rest.size() < 4) return std::unexpected(DecodeError::truncated);
        Result taken;
        switch (format::load32(rest.data())) {
            case format::endOfStreamMagic: return out;
            case format::rawMagic: taken = decodeRaw(rest, out, maxDecodedSize); break;
            case format::lzvnMagic: taken = decodeLZVN(rest, out, maxDecodedSize); break;
            case format::fseV1Magic:
            case format::fseV2Magic: taken = FSEBlock::decode(rest, out, maxDecodedSize); break;
            default: return std::unexpected(DecodeError::corrupt);
        }
        if (!taken) return std::unexpected(taken.error());
        // A block takes at least 8 bytes and no more than remain, so the loop advances and stays
        // within the stream.
        at += *taken;
    }
}

}  // namespace tolva::LZFSE
