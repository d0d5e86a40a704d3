#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The LZVN byte code inside "bvxn" blocks: opcodes that carry up to a few literal bytes, a match
// length and a match distance, closed by an end-of-stream opcode.
namespace tolva::LZFSE::LZVN {

// Decodes one payload into output[start, output.size()), which it must fill exactly; matches may
// reach back before `start`. False when the payload is malformed or does not fill the room.
bool decode(std::span<const std::uint8_t> payload, std::span<std::uint8_t> output, std::size_t start);

// One payload holding `data`, closed by the end-of-stream opcode.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> data);

}  // namespace tolva::LZFSE::LZVN
