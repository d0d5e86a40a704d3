/*
 * Splits absolute URLs into parts with libcurl's URL parser and percent-encodes text placed inside
 * URLs. `URL::parse` does the splitting; `parseTyped` and `fixed` go through it and differ in how
 * they prepare the text or treat a failure. The encoders share one byte loop, and each supplies
 * only the bytes it leaves as they are beyond the unreserved ones.
 */
#include "foundation/URL.h"

#include <curl/curl.h>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "foundation/Unicode.h"

namespace tolva {
namespace {

struct URLHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using URLHandle = std::unique_ptr<CURLU, URLHandleDeleter>;

// Copies the string curl allocates, then frees it with `curl_free`. A missing part and a failed
// read both give nothing, so each caller picks its own default.
std::optional<std::string> part(CURLU* handle, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Unreserved bytes stay whatever `allowed` says; it can only widen the set. The cast to unsigned
// keeps the digit indexes in 0 to 15: byte 0xC3 gives "%C3".
template <class Allowed>
std::string percentEncoded(std::string_view text, Allowed allowed) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (isUnreserved(c) || allowed(c)) {
            encoded.push_back(byte);
        } else {
            encoded.push_back('%');
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 0x0F]);
        }
    }
    return encoded;
}

bool isSubDelimiter(unsigned char c) {
    return std::string_view("!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    // The parser reads a C string: a NUL would end the URL early while the text keeps the rest.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    URLHandle handle(curl_url());
    if (!handle) return std::nullopt;
    // A string view need not end in NUL, so curl gets a terminated copy.
    const std::string input(text);
    // Any scheme is a URL here, not only the ones curl can fetch; nothing is guessed or added.
    if (curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;

    URL url;
    url.text_ = input;
    url.scheme_ = part(handle.get(), CURLUPART_SCHEME).value_or("");
    url.host_ = part(handle.get(), CURLUPART_HOST);
    // "[::1]" is kept as "::1"; `withoutQuery` puts the brackets back.
    if (url.host_ && url.host_->size() >= 2 && url.host_->front() == '[' && url.host_->back() == ']') {
        url.host_ = url.host_->substr(1, url.host_->size() - 2);
    }
    if (url.host_ && url.host_->empty()) url.host_.reset();
    // Only a port written in the URL is found, as curl is not asked for the scheme's default. A
    // number above 65535 or characters left after the digits refuse the whole URL.
    if (const auto port = part(handle.get(), CURLUPART_PORT)) {
        std::uint16_t number = 0;
        const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
        if (error != std::errc{} || end != port->data() + port->size()) return std::nullopt;
        url.port_ = number;
    }
    url.path_ = part(handle.get(), CURLUPART_PATH).value_or("/");
    url.query_ = part(handle.get(), CURLUPART_QUERY);
    url.fragment_ = part(handle.get(), CURLUPART_FRAGMENT);
    return url;
}

std::optional<URL> URL::parseTyped(std::string_view typed) {
    const std::string_view trimmed = unicode::trimmingWhitespace(typed);
    if (trimmed.empty() || trimmed.find(' ') != std::string_view::npos) return std::nullopt;
    if (trimmed.find("://") != std::string_view::npos) return parse(trimmed);
    return parse("https://" + std::string(trimmed));
}

URL URL::fixed(std::string_view text) {
    auto url = parse(text);
    if (!url) std::abort();
    return std::move(*url);
}

std::string URL::withoutQuery() const {
    std::string text = scheme_ + "://";
    // A colon in the host marks an IPv6 address, since the port is held apart.
    if (host_) text += host_->find(':') == std::string::npos ? *host_ : "[" + *host_ + "]";
    if (port_) text += ":" + std::to_string(*port_);
    return text + path_;
}

namespace url {

std::string percentEncodedQueryValue(std::string_view text) {
    return percentEncoded(text, [](unsigned char c) {
        return std::string_view(":@/?!$'()*,;").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string percentEncodedHost(std::string_view text) {
    return percentEncoded(text, [](unsigned char c) { return isSubDelimiter(c) || c == ':' || c == '[' || c == ']'; });
}

// "a/b%" becomes "a%2Fb%25". As "%" is encoded, text must pass through here only once.
std::string percentEncodedPathSegment(std::string_view text) {
    return percentEncoded(text, [](unsigned char c) { return isSubDelimiter(c) || c == ':' || c == '@'; });
}

// "/a b%20c" becomes "/a%20b%20c", and encoding the result again changes nothing.
std::string percentEncodedPath(std::string_view text) {
    return percentEncoded(text, [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace url
}  // namespace tolva
