/*
 * Extracts a host from typed text and brings hosts into the one form used for comparison.
 */
#include "hosts/HostInput.h"

#include <algorithm>
#include "foundation/URL.h"

#include "foundation/Unicode.h"
#include "hosts/PublicSuffix.h"

namespace tolva::HostInput {

std::string host(std::string_view typed, bool registrable) {
    const std::string_view trimmed = unicode::trimmingWhitespace(typed);
    // A bare "example.com:8080" has none of these marks and so keeps its port.
    const bool looksLikeURL =
        trimmed.find("://") != std::string_view::npos || trimmed.find_first_of("/?") != std::string_view::npos;
    if (!looksLikeURL) return std::string(trimmed);

    // Text such as "example.com/path" gets a scheme so that the parser sees "example.com" as the
    // host, not as part of a path.
    const std::string url =
        trimmed.find("://") != std::string_view::npos ? std::string(trimmed) : "https://" + std::string(trimmed);
    const auto parsed = URL::parse(url);
    if (!parsed || !parsed->host() || parsed->host()->empty()) return std::string(trimmed);
    if (!registrable) return *parsed->host();
    return PublicSuffix::registrableDomain(*parsed->host()).value_or(*parsed->host());
}

std::string normalizedHost(std::string_view host) {
    std::string normalized = unicode::lowercased(host);
    while (!normalized.empty() && normalized.back() == '.') normalized.pop_back();
    return normalized;
}

// The result may view either argument, so both must outlive it, and reusing `storage` can
// invalidate an earlier result.
std::string_view normalizedHost(std::string_view host, std::string& storage) {
    const bool alreadyNormalized = !host.ends_with('.') && std::ranges::none_of(host, [](char c) {
        // The cast matters where `char` is signed: non-ASCII bytes would be negative and never
        // reach 0x80.
        return static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z');
    });
    if (alreadyNormalized) return host;
    storage = normalizedHost(host);
    return storage;
}

}  // namespace tolva::HostInput
