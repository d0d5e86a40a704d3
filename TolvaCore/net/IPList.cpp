/*
 * Brings each line of a list to one canonical text, or sets it aside as rejected. parse cuts the
 * comment and spaces, then canonicalEntry picks the range or address reading by the slash.
 */
#include "net/IPList.h"

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "net/CIDR.h"

namespace tolva::IPList {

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
    text::forEachNonEmptyLine(text, [&](std::string_view line) {
        line = unicode::trimmingSpaces(line.substr(0, line.find('#')));
        // A line holding just a comment counts as neither accepted nor rejected.
        if (line.empty()) return;
        if (auto entry = canonicalEntry(line))
            parsed.accepted.push_back(std::move(*entry));
        else
            parsed.rejected.emplace_back(line);
    });
    return parsed;
}

}  // namespace tolva::IPList
