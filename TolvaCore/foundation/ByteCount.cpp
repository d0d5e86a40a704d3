#include "foundation/ByteCount.h"

#include <fmt/format.h>
#include <array>
#include <string_view>

#include "foundation/Localization.h"

namespace tolva {
namespace {

constexpr std::array<std::string_view, 6> units{"kB", "MB", "GB", "TB", "PB", "EB"};

}  // namespace

std::string fileSizeText(std::uint64_t bytes) {
    if (bytes == 1) return localized("1 byte");
    if (bytes < 1000) return localizedFormat("%lld bytes", {bytes});
    double value = static_cast<double>(bytes) / 1e3;
    std::size_t unit = 0;
    while (unit + 1 < units.size() && value >= 1e3) {
        value /= 1e3;
        ++unit;
    }
    std::string number = fmt::format("{:.1f}", value);
    // 999,960 bytes would read "1000.0 kB": the next unit says it better.
    if (number == "1000.0" && unit + 1 < units.size()) {
        ++unit;
        number = fmt::format("{:.1f}", value / 1e3);
    }
    return fmt::format("{} {}", number, units[unit]);
}

std::string transferRateText(std::uint64_t bytesPerSecond) {
    // Transfer speed: a byte count per second.
    return localizedFormat("%@/s", {fileSizeText(bytesPerSecond)});
}

}  // namespace tolva
