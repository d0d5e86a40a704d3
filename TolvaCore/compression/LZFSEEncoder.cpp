/*
 * Cuts the data into pieces, writes each as an LZVN or a raw block, whichever is smaller, and
 * closes with the end marker. Empty data gives the marker alone.
 */
#include <algorithm>

#include "compression/BlockFormat.h"
#include "compression/LZFSE.h"
#include "compression/LZVN.h"

namespace tolva::LZFSE {
namespace {

// Sizes in block headers are 32-bit; blocks of this size keep them far from the limit.
constexpr std::size_t blockSize = std::size_t{16} << 20;

}  // namespace

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
        const auto piece = data.subspan(at, std::min(blockSize, data.size() - at));
        // Each piece is compressed on its own, so its matches never reach into an earlier one.
        const auto payload = LZVN::encode(piece);
        const auto rawSize = static_cast<std::uint32_t>(piece.size());
        // An LZVN header is 12 bytes, a raw one 8. For 100 bytes, a 95-byte payload wins, 107 to
        // 108; 96 ties and goes raw.
        if (payload.size() + 4 < piece.size()) {
            format::append32(out, format::lzvnMagic);
            format::append32(out, rawSize);
            format::append32(out, static_cast<std::uint32_t>(payload.size()));
            out.insert(out.end(), payload.begin(), payload.end());
        } else {
            format::append32(out, format::rawMagic);
            format::append32(out, rawSize);
            out.insert(out.end(), piece.begin(), piece.end());
        }
    }
    format::append32(out, format::endOfStreamMagic);
    return out;
}

}  // namespace tolva::LZFSE
