#include <zlib.h>

#include <vector>

#include "FuzzTarget.h"
#include "geo/Gzip.h"

namespace {

// The member zlib's own writer makes of `bytes`.
std::vector<std::uint8_t> gzipped(const std::vector<std::uint8_t>& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// A downloaded location-database member, damaged or forged, under a limit smaller than what the
// largest inputs can inflate to, so refusals at the limit are fuzzed too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    // DEFLATE packs up to about 1000:1; larger inputs would only spend memory.
    if (size > 64 * 1024) return 0;
    constexpr std::size_t limit = 1u << 20;
    const auto member = fuzz::bytes(data, size);
    const auto inflated = Gzip::decompress(member, limit);
    if (!inflated) return 0;
    fuzz::require(inflated->size() <= limit, "a member holds no more than the limit");
    fuzz::require(Gzip::decompress(member, inflated->size()) == *inflated, "a limit of its size holds a member");
    if (!inflated->empty()) {
        const auto under = Gzip::decompress(member, inflated->size() - 1);
        fuzz::require(!under && under.error() == Gzip::Failure::tooLarge, "one byte less refuses it");
    }
    fuzz::require(Gzip::decompress(gzipped(*inflated), limit) == *inflated, "what a member holds packs and reads back");
    return 0;
}
