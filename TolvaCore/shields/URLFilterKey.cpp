#include "shields/URLFilterKey.h"

#include <algorithm>

#include "foundation/URL.h"
#include "foundation/Unicode.h"

namespace tolva::URLFilterKey {

std::optional<std::string> key(std::string_view typed) {
    const std::string_view trimmed = unicode::trimmingWhitespace(typed);
    if (trimmed.empty() || trimmed.find(' ') != std::string_view::npos) return std::nullopt;
    const std::string text =
        trimmed.find("://") == std::string_view::npos ? "https://" + std::string(trimmed) : std::string(trimmed);
    const auto url = URL::parse(text);
    if (!url || !url->host()) return std::nullopt;

    std::string host = unicode::lowercased(*url->host());
    if (host.find('.') == std::string::npos) return std::nullopt;
    if (host.starts_with("www.")) host.erase(0, 4);
    if (!std::ranges::all_of(host, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return std::nullopt;

    std::string path = url::percentEncodedPath(url->path());
    while (path.ends_with('/')) path.pop_back();
    return unicode::lowercased(host + path);
}

}  // namespace tolva::URLFilterKey
