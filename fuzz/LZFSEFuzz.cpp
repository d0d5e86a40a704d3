#include <algorithm>

#include "FuzzTarget.h"
#include "compression/LZFSE.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    // A small bound keeps each input quick: a forged block size must be refused, not reserved.
    constexpr std::size_t limit = std::size_t{1} << 20;
    const auto input = fuzz::bytes(data, size);
    if (const auto decoded = LZFSE::decode(input, limit)) {
        fuzz::require(decoded->size() <= limit, "a stream decodes within its bound");
        const auto again = LZFSE::decode(LZFSE::encode(*decoded));
        fuzz::require(again && *again == *decoded, "what a stream holds encodes and reads back");
    }
    // The same bytes as data to compress.
    const auto back = LZFSE::decode(LZFSE::encode(input));
    fuzz::require(back && std::ranges::equal(*back, input), "any data encodes and reads back");
    return 0;
}
