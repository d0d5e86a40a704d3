#include "foundation/ByteCount.h"

#include <fmt/format.h>
#include <array>
#include <string_view>

#include "foundation/Localization.h"

namespace tolva {
namespace {

struct Unit {
    std::string_view name;
    double size;
    int fractionDigits;
};

constexpr std::array<Unit, 6> units{{
    {"KB", 1e3, 0},
    {"MB", 1e6, 1},
    {"GB", 1e9, 2},
    {"TB", 1e12, 2},
    {"PB", 1e15, 2},
    {"EB", 1e18, 2},
}};

// The value with its fraction digits, trailing zeros (and a bare point) removed.
std::string trimmedNumber(double value, int fractionDigits) {
    std::string text = fmt::format("{:.{}f}", value, fractionDigits);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string fileSizeText(std::uint64_t bytes) {
    if (bytes == 0) return localized("Zero KB");
    if (bytes == 1) return localized("1 byte");
    if (bytes < 1000) return fmt::format("{} {}", bytes, localized("bytes"));
    const auto value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (unit + 1 < units.size() && value >= units[unit + 1].size) ++unit;
    std::string number = trimmedNumber(value / units[unit].size, units[unit].fractionDigits);
    // 999,999 bytes would read "1000 KB": the next unit says it better.
    if (number == "1000" && unit + 1 < units.size()) {
        ++unit;
        number = trimmedNumber(value / units[unit].size, units[unit].fractionDigits);
    }
    return fmt::format("{} {}", number, units[unit].name);
}

}  // namespace tolva
