#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolva {

// An absolute URL ("scheme://host/path?query#fragment") split into its parts by libcurl's URL
// parser. A plain value: the text as given is kept, and the parts are read once when parsing.
class URL {
public:
    // The URL written in `text`, or nothing when the text is not an absolute URL with a scheme
    // (relative references, blanks, NUL bytes and malformed hosts or ports are refused).
    static std::optional<URL> parse(std::string_view text);
    // An address as a user types or pastes it: white space around it is ignored and "https://" is
    // assumed when the text has no "://". Nothing for a blank text or one with a space inside.
    static std::optional<URL> parseTyped(std::string_view typed);
    // A URL written in the program itself (a service's fixed address). Such a text that does not
    // parse is a programming error and stops the process.
    static URL fixed(std::string_view text);

    // The text the URL was parsed from.
    const std::string& string() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    // The host as written (an IPv6 address without its brackets); nothing for URLs without one.
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<std::uint16_t>& port() const { return port_; }
    // The path in its percent-encoded form ("/" when the URL has none).
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // Scheme, host, port and path only: what may be shown or logged when the query can hold a
    // secret such as an API key.
    std::string withoutQuery() const;

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    URL() = default;

    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Percent-encoding of text that is placed inside a URL. Bytes outside the allowed set (every
// non-ASCII byte included) become "%" and two upper-case hexadecimal digits.
namespace url {

// For the value (or name) of one query item: everything but unreserved characters and
// ":@/?!$'()*,;" is encoded, so "&", "=", "+", "#" and "%" cannot change the query's shape.
std::string percentEncodedQueryValue(std::string_view text);
// For a host name: unreserved characters, sub-delimiters, ":", "[" and "]" stay.
std::string percentEncodedHost(std::string_view text);
// For one path segment: unreserved characters, sub-delimiters, ":" and "@" stay; "/", "?", "#"
// and "%" are encoded.
std::string percentEncodedPathSegment(std::string_view text);
// For a parsed path that may still hold raw bytes: non-ASCII bytes, controls and spaces are
// encoded; everything else stays, "%" included, so escapes already there are kept.
std::string percentEncodedPath(std::string_view text);

}  // namespace url
}  // namespace tolva

template <>
struct std::hash<tolva::URL> {
    std::size_t operator()(const tolva::URL& url) const noexcept { return std::hash<std::string>{}(url.string()); }
};
