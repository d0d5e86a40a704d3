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

// A downloaded location-database member, damaged or forged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    // DEFLATE packs up to about 1000:1; larger inputs would only spend memory.
    if (size > 64 * 1024) return 0;
    const auto inflated = Gzip::decompress(fuzz::bytes(data, size));
    if (!inflated) return 0;
    fuzz::require(Gzip::decompress(gzipped(*inflated)) == *inflated, "what a member holds packs and reads back");
    return 0;
}
