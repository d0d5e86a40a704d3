#include "net/IPList.h"

#include <algorithm>

#include "foundation/Unicode.h"
#include "net/CIDR.h"

namespace tolva::IPList {
namespace {

// Splits at LF, VT, FF, CR (CR LF counts once), NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR,
// dropping empty lines.
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    static constexpr std::string_view multiByteBreaks[] = {"\u0085", "\u2028", "\u2029"};
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    const auto endLine = [&](std::size_t breakLength) {
        if (i > start) lines.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            endLine(2);
        } else if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            endLine(1);
        } else if (const auto* found = std::ranges::find_if(multiByteBreaks,
                                                            [&](std::string_view b) { return text.substr(i).starts_with(b); });
                   found != std::end(multiByteBreaks)) {
            endLine(found->size());
        } else {
            ++i;
        }
    }
    if (i > start) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::optional<std::string> canonicalEntry(std::string_view entry) {
    entry = unicode::trimmingSpaces(entry);
    if (entry.find('/') != std::string_view::npos) {
        const auto range = CIDR::parse(entry);
        if (!range) return std::nullopt;
        if (range->prefixLength == range->network.bitWidth()) return range->network.description();
        return range->description();
    }
    const auto address = IPAddress::parse(entry);
    if (!address) return std::nullopt;
    return address->description();
}

Parsed parse(std::string_view text) {
    Parsed parsed;
    for (std::string_view line : nonEmptyLines(text)) {
        line = unicode::trimmingSpaces(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (auto entry = canonicalEntry(line)) parsed.accepted.push_back(std::move(*entry));
        else parsed.rejected.emplace_back(line);
    }
    return parsed;
}

}  // namespace tolva::IPList
