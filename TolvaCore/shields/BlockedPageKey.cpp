/*
 * Reduces a typed address to a key of host and path, so that different spellings of one page
 * compare equal, and tests typed addresses against such keys. make() does the reduction and drops
 * the query, except for video pages, which get one fixed form. matches() and asWritten() both
 * start from make(), and split() cuts a key into the parts that matches() compares. A page key
 * handed to matches() is not reduced again, so it must already have the form make() gives.
 */
#include "shields/BlockedPageKey.h"

#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/Unicode.h"
#include "hosts/HostSuffixes.h"

namespace tolva::BlockedPageKey {
namespace {

constexpr std::string_view videoHost = "youtube.com";
constexpr std::string_view videoShortLinkHost = "youtu.be";
constexpr std::string_view watchPrefix = "/watch?v=";

// Returns -1 for a character that is no hex digit; percentDecoded() relies on the sign to
// recognise an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An incomplete or malformed escape is copied as it stands: "a%20b" becomes "a b", while "%4" and
// "%zz" stay unchanged.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

// The value of the first query item named exactly `name`, percent-decoded; nothing when there is
// no such item or it has no "=".
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    for (const std::string& item : text::splitKeepingEmpty(query, '&')) {
        const auto equals = item.find('=');
        // Without "=" the substr takes the whole item as the name. The first item with the right
        // name decides, so "v&v=abc" gives nothing.
        if (percentDecoded(std::string_view(item).substr(0, equals)) != name) continue;
        if (equals == std::string::npos) return std::nullopt;
        return percentDecoded(std::string_view(item).substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> make(std::string_view typed) {
    const auto url = URL::parseTyped(typed);
    if (!url) return std::nullopt;
    const std::string scheme = text::lowercasedASCII(url->scheme());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (!url->host()) return std::nullopt;

    std::string host = unicode::lowercased(*url->host());
    if (host.find('.') == std::string::npos || host.ends_with('.')) return std::nullopt;
    for (const std::string_view prefix : {"www.", "m.", "mobile."}) {
        if (host.starts_with(prefix)) {
            host.erase(0, prefix.size());
            break;
        }
    }
    if (host.find('.') == std::string::npos) return std::nullopt;
    if (!text::isASCII(host)) return std::nullopt;

    // Lowercasing makes the key ignore the case of the path. A path of only slashes ends up empty,
    // which leaves the bare host as the key.
    std::string path = unicode::lowercased(url::percentEncodedPath(url->path()));
    while (path.ends_with('/')) path.pop_back();

    // Short links and watch pages share one key: "youtu.be/AbC" becomes "youtube.com/watch?v=abc".
    // A size of 2 means the slash and at least one character; a shorter path falls through to the
    // plain key.
    if (host == videoShortLinkHost && path.size() >= 2)
        return std::string(videoHost) + std::string(watchPrefix) + path.substr(1);
    if (host == videoHost && path == "/watch" && url->query()) {
        const auto video = queryValue(*url->query(), "v");
        if (video && !unicode::lowercased(*video).empty())
            return std::string(videoHost) + std::string(watchPrefix) + unicode::lowercased(*video);
    }
    return host + path;
}

// Gives the key with the path's letter case kept. There is nothing to give when the key holds a
// query, as video pages do, when it has no path, or when the result would equal the key.
std::optional<std::string> asWritten(std::string_view typed) {
    const auto key = make(typed);
    if (!key || key->find('?') != std::string::npos) return std::nullopt;
    const auto url = URL::parseTyped(typed);
    if (!url) return std::nullopt;
    std::string path = url::percentEncodedPath(url->path());
    while (path.ends_with('/')) path.pop_back();
    const auto slash = key->find('/');
    if (path.empty() || slash == std::string::npos) return std::nullopt;
    std::string written = key->substr(0, slash) + path;
    if (written == *key) return std::nullopt;
    return written;
}

bool matches(std::string_view typed, std::string_view pageKey) {
    const auto key = make(typed);
    if (!key) return false;
    const Parts text = split(*key);
    const Parts page = split(pageKey);
    if (!HostSuffixes::includes(text.host, page.host)) return false;
    // A page key without a path covers the whole host.
    if (page.rest.empty() || text.rest == page.rest) return true;
    // A longer path matches only at a segment border: "/news" covers "/news/today" but not
    // "/newsletter". The size test comes first so that the index stays in range.
    return text.rest.size() > page.rest.size() && text.rest.starts_with(page.rest) &&
           text.rest[page.rest.size()] == '/';
}

// The rest keeps its leading "/" or "?". Both parts are views into `key`, whose text must outlive
// them.
Parts split(std::string_view key) {
    const auto cut = key.find_first_of("/?");
    if (cut == std::string_view::npos) return {key, {}};
    return {key.substr(0, cut), key.substr(cut)};
}

}  // namespace tolva::BlockedPageKey
