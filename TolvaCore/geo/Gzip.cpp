#include "geo/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tolva::Gzip {
namespace {

constexpr std::size_t headerSize = 10;
constexpr std::size_t trailerSize = 8;
constexpr std::uint8_t fhcrc = 0x02, fextra = 0x04, fname = 0x08, fcomment = 0x10;
// The trailer's length is only a claim until the body is inflated: the first buffer is at most
// this many times the body (a location database packs about 2:1) and grows when needed.
constexpr std::uint64_t firstExpansion = 8;

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The position just past the zero byte at or after `position`, or past the end when none.
std::size_t pastTerminator(std::span<const std::uint8_t> bytes, std::size_t position) {
    if (position >= bytes.size()) return bytes.size() + 1;
    const auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(position), bytes.end(), 0);
    return zero == bytes.end() ? bytes.size() + 1 : static_cast<std::size_t>(zero - bytes.begin()) + 1;
}

// One raw DEFLATE stream that must fill `body` exactly and inflate to at most `limit` bytes. The
// buffer starts at `firstSize` and doubles, never beyond the limit; once it is full at the limit,
// inflate is offered one spare byte, and a byte written there refuses the member.
std::expected<std::vector<std::uint8_t>, Failure> inflateRaw(std::span<const std::uint8_t> body, std::size_t firstSize,
                                                             std::size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::unexpected(Failure::corrupt);
    std::vector<std::uint8_t> out(std::max<std::size_t>(std::min(firstSize, limit), 1));
    std::uint8_t spare = 0;
    std::size_t consumed = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == out.size() && out.size() < limit) out.resize(std::min(out.size() * 2, limit));
        const bool full = stream.total_out == out.size();
        const std::size_t inputLeft = body.size() - consumed;
        const std::size_t outputLeft = out.size() - stream.total_out;
        stream.next_in = const_cast<Bytef*>(body.data() + consumed);
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, std::numeric_limits<uInt>::max()));
        stream.next_out = full ? &spare : out.data() + stream.total_out;
        stream.avail_out =
            full ? 1 : static_cast<uInt>(std::min<std::size_t>(outputLeft, std::numeric_limits<uInt>::max()));
        const uInt offered = stream.avail_in;
        status = inflate(&stream, Z_NO_FLUSH);
        consumed += offered - stream.avail_in;
        if (stream.total_out > limit) {
            inflateEnd(&stream);
            return std::unexpected(Failure::tooLarge);
        }
        // No progress: go on only when the output was full; used-up input means a cut body.
        if (status == Z_BUF_ERROR && stream.avail_out == 0 && consumed < body.size()) status = Z_OK;
    }
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Bytes after the end of the stream (a second member) are not understood: refused too.
    if (status != Z_STREAM_END || consumed != body.size()) return std::unexpected(Failure::corrupt);
    out.resize(produced);
    return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Failure> decompress(std::span<const std::uint8_t> member, std::size_t limit) {
    if (member.size() < headerSize + trailerSize || member[0] != 0x1F || member[1] != 0x8B || member[2] != 0x08)
        return std::unexpected(Failure::notGzip);
    const std::uint8_t flags = member[3];
    std::size_t position = headerSize;
    if (flags & fextra) position = 12 + (std::size_t{member[10]} | std::size_t{member[11]} << 8);
    if (flags & fname) position = pastTerminator(member, position);
    if (flags & fcomment) position = pastTerminator(member, position);
    if (flags & fhcrc) position += 2;  // the header's own CRC is not checked: nothing of it is used
    if (position >= member.size() - trailerSize) return std::unexpected(Failure::corrupt);

    const auto trailer = member.data() + member.size() - trailerSize;
    const std::uint32_t crc = littleEndian32(trailer);
    const std::uint32_t length = littleEndian32(trailer + 4);
    // A sound member that claims more than the limit holds more (the length is modulo 2^32).
    if (length > limit) return std::unexpected(Failure::tooLarge);
    const auto body = member.subspan(position, member.size() - trailerSize - position);
    const std::size_t firstSize = std::min<std::uint64_t>(length, body.size() * firstExpansion);
    auto inflated = inflateRaw(body, firstSize, limit);
    if (!inflated) return inflated;
    // Both trailer checks: a damaged body must not pass as good data.
    if (static_cast<std::uint32_t>(inflated->size()) != length) return std::unexpected(Failure::corrupt);
    uLong actual = crc32(0L, Z_NULL, 0);
    for (std::size_t done = 0; done < inflated->size();) {
        const auto chunk =
            static_cast<uInt>(std::min<std::size_t>(inflated->size() - done, std::numeric_limits<uInt>::max()));
        actual = crc32(actual, inflated->data() + done, chunk);
        done += chunk;
    }
    if (static_cast<std::uint32_t>(actual) != crc) return std::unexpected(Failure::corrupt);
    return inflated;
}

}  // namespace tolva::Gzip
