#include "risk/IPv4Set.h"

#include <algorithm>
#include <charconv>

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

constexpr std::uint32_t lastAddress = 0xFFFF'FFFFu;

// The prefix written after the address: an unsigned decimal (a leading "+" allowed) or
// nothing when the text is not such a number.
std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint32_t> IPv4Set::parseIPv4(std::string_view text) {
    std::uint32_t address = 0;
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::uint32_t part = 0;
        std::size_t digits = 0;
        while (i < text.size() && text::isASCIIDigit(text[i])) {
            if (++digits > 3) return std::nullopt;
            part = part * 10 + static_cast<std::uint32_t>(text[i] - '0');
            ++i;
        }
        if (digits == 0 || part > 255) return std::nullopt;
        address = (address << 8) | part;
        if (++parts == 4) return i == text.size() ? std::optional(address) : std::nullopt;
        if (i == text.size() || text[i] != '.') return std::nullopt;
        ++i;
    }
}

IPv4Set IPv4Set::parse(std::string_view netset) {
    // One range at most per line: room for all of them (up to the largest lists published)
    // without holding megabytes for a short list.
    std::vector<AddressRangeSet::IPv4Interval> ranges;
    ranges.reserve(std::min(reservedRanges, static_cast<std::size_t>(std::ranges::count(netset, '\n')) + 1));
    text::forEachNonEmptyLine(netset, [&](std::string_view line) {
        if (!unicode::startsWithNumeric(line)) return;  // comments, blanks
        const auto entry = line.substr(0, line.find(' '));
        const auto pieces = text::splitDroppingEmpty(entry, "/");
        const auto address = parseIPv4(pieces.front());
        if (!address) return;
        std::uint64_t prefix = 32;
        if (pieces.size() == 2) {
            prefix = unsignedNumber(pieces[1]).value_or(32);
            if (prefix > 32) return;
        }
        const std::uint32_t mask = prefix == 0 ? 0 : lastAddress << (32 - prefix);
        ranges.push_back({*address & mask, *address | ~mask});
    });
    return IPv4Set{AddressRangeSet(std::move(ranges))};
}

bool IPv4Set::contains(std::string_view address) const {
    const auto value = parseIPv4(address);
    return value && ranges.containsIPv4(*value);
}

}  // namespace tolva
