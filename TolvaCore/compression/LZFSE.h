#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

// The LZFSE compressed stream format: a run of blocks, each raw, LZVN-compressed or
// LZFSE-compressed (finite-state entropy coding, with plain or packed headers), closed by an end
// marker. Shipped resources use it.
namespace tolva::LZFSE {

enum class DecodeError {
    truncated,  // the stream ends before its end marker, or inside a block
    corrupt,    // a block that no encoder writes: unknown kind, bad header, table or copy
    tooLarge,   // the stream would decode to more than the caller allows
};

// A stream decodes to at most this many bytes unless the caller says otherwise, so a forged
// block size cannot make the decoder reserve memory without bound.
inline constexpr std::size_t defaultMaxDecodedSize = std::size_t{256} << 20;

// The bytes a whole stream holds. Matches may reach back into earlier blocks; bytes after the
// end marker are not read.
std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::span<const std::uint8_t> stream,
                                                             std::size_t maxDecodedSize = defaultMaxDecodedSize);

// A stream of LZVN blocks, or of raw blocks where LZVN would not make the data smaller, that
// every LZFSE decoder reads.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> data);

}  // namespace tolva::LZFSE
