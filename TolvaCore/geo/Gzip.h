#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

// Unpacks one gzip member (RFC 1952), as the location-database updates are delivered.
namespace tolva::Gzip {

enum class Failure {
    notGzip,   // too short, wrong magic or a method other than DEFLATE
    corrupt,   // the header runs into the trailer, the body does not inflate, or a trailer check fails
    tooLarge,  // it inflates to more than the caller's limit
};

// The inflated bytes of the member in `member`; its trailer must hold their CRC-32 and length.
// Refused once it would hold more than `limit` bytes, before more than that is allocated: a few
// kilobytes of DEFLATE can stand for megabytes.
std::expected<std::vector<std::uint8_t>, Failure> decompress(std::span<const std::uint8_t> member, std::size_t limit);

}  // namespace tolva::Gzip
