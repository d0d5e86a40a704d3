/*
 * Reduces typed address text to one comparable key, giving up at the first test the host fails.
 */
#include "shields/URLFilterKey.h"

#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/Unicode.h"

namespace tolva::URLFilterKey {

std::optional<std::string> key(std::string_view typed) {
    const auto url = URL::parseTyped(typed);
    if (!url || !url->host()) return std::nullopt;

    std::string host = unicode::lowercased(*url->host());
    if (host.find('.') == std::string::npos) return std::nullopt;
    if (host.starts_with("www.")) host.erase(0, 4);
    if (!text::isASCII(host)) return std::nullopt;

    std::string path = url::percentEncodedPath(url->path());
    while (path.ends_with('/')) path.pop_back();
    return unicode::lowercased(host + path);
}

}  // namespace tolva::URLFilterKey
