#pragma once

#include <cstdint>
#include <string>

namespace tolva {

// A byte count as a file size is usually shown: decimal units (1 KB = 1,000 bytes), whole
// kilobytes, one fraction digit for megabytes and two from gigabytes up, trailing zeros
// dropped ("999 bytes", "12 KB", "12.3 MB", "1.25 GB"; nothing at all is "Zero KB").
std::string fileSizeText(std::uint64_t bytes);

}  // namespace tolva
