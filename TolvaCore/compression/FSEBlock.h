#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "compression/LZFSE.h"

// Blocks compressed with finite-state entropy coding ("bvx1" with plain tables, "bvx2" with
// packed ones): literal bytes in four interleaved streams, then literal-length, match-length and
// distance triples, each stream read backwards.
namespace tolva::LZFSE::FSEBlock {

// Decodes the block at the start of `block` (its magic included), appending its bytes to `out`;
// matches may reach back into earlier blocks. Gives the number of bytes the block took.
std::expected<std::size_t, DecodeError> decode(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out,
                                               std::size_t maxDecodedSize);

}  // namespace tolva::LZFSE::FSEBlock
