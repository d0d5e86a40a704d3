#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// An HTTP/1 request head and the body bytes that follow it, as peeked from a plain-HTTP flow.
// Strict about the request line, lenient about header lines.
struct HTTPRequest {
    struct Header {
        std::string name;
        std::string value;
    };

    static constexpr std::array<std::string_view, 9> knownMethods = {"GET",  "POST",    "PUT",     "PATCH", "DELETE",
                                                                     "HEAD", "OPTIONS", "CONNECT", "TRACE"};

    std::string method;           // one of knownMethods, exactly as written
    std::string path;             // the request target as sent
    std::string version;          // begins with "HTTP/1"
    std::vector<Header> headers;  // in order, duplicates kept
    std::vector<std::uint8_t> body;

    // Nothing unless the bytes start with a complete HTTP/1 request head.
    static std::optional<HTTPRequest> parse(std::span<const std::uint8_t> bytes);

    // The value of the first header whose name equals `name` ignoring ASCII case (field names
    // are ASCII; no other letter folds), as a view into this request.
    std::optional<std::string_view> header(std::string_view name) const;

    // Headers compare as their "name:value" texts.
    friend bool operator==(const HTTPRequest& a, const HTTPRequest& b);
};

}  // namespace tolva
