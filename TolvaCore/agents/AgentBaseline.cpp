#include "agents/AgentBaseline.h"

#include <algorithm>

#include "foundation/Unicode.h"
#include "hosts/DomainName.h"

namespace tolva {
namespace {

// Only dots and numeric characters: an IPv4 literal, or nothing at all.
bool looksLikeIPv4Literal(std::string_view key) {
    std::string withoutDots;
    std::ranges::copy_if(key, std::back_inserter(withoutDots), [](char c) { return c != '.'; });
    return withoutDots.empty() || unicode::isAllNumeric(withoutDots);
}

}  // namespace

std::string AgentBaseline::destinationKey(std::string_view host) {
    const std::string lowered = unicode::lowercased(host);
    std::string_view key = lowered;
    while (key.starts_with('.')) key.remove_prefix(1);
    while (key.ends_with('.')) key.remove_suffix(1);
    if (key.find(':') != std::string_view::npos || looksLikeIPv4Literal(key)) return std::string(key);
    return DomainName::registrable(key);
}

}  // namespace tolva
