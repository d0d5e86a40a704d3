#pragma once

#include <cstdint>
#include <string>

namespace tolva {

// The one way a byte count is written for people, as the desktop writes file sizes: whole bytes
// below a thousand ("0 bytes", "1 byte", "999 bytes"), then decimal units with one fraction digit
// ("1.0 kB", "12.3 MB", "1.2 GB"). Numbers are written with a decimal point, as the sentences
// around them are in the translations' language.
std::string fileSizeText(std::uint64_t bytes);
// A transfer speed: the byte count per second ("2.5 MB/s").
std::string transferRateText(std::uint64_t bytesPerSecond);

}  // namespace tolva
