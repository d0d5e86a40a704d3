#pragma once

#include <cstdint>
#include <string>

// The one way byte counts are written for people: decimal units as the desktop writes file sizes.
namespace sentora::ByteCount {

// "0 bytes", "999 bytes", "1.5 kB", "12.3 MB"; a count beyond the signed 64-bit range reads as
// its largest value.
std::string text(std::uint64_t bytes);
// A transfer speed: the count followed by "/s".
std::string rate(std::uint64_t bytesPerSecond);

}  // namespace sentora::ByteCount
