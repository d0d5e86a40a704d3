#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/URL.h"

namespace tolva {

// A request prepared for an HTTPClient. Its URL may hold a secret in the query (an API key):
// show or log `url.withoutQuery()`, never the whole URL.
struct HTTPClientRequest {
    using Header = std::pair<std::string, std::string>;

    URL url;
    std::string method = "GET";
    std::vector<Header> headers;
    std::optional<std::vector<std::uint8_t>> body;
    // The longest the server may stay silent, while connecting or sending the answer.
    std::chrono::milliseconds timeout{60'000};
    // The longest the whole exchange may take, from connecting to the answer's last byte;
    // without one, a server that keeps sending is never given up on.
    std::optional<std::chrono::milliseconds> deadline;
    // The most a whole answer may hold (HTTPClient::send); the client's own limit applies too.
    std::optional<std::size_t> maxResponseBytes;

    // The value of the first header named `name` (compared ignoring ASCII case), as a view into
    // this request.
    std::optional<std::string_view> header(std::string_view name) const;
};

struct HTTPResponse {
    int status = 0;
    std::vector<std::uint8_t> body;
};

}  // namespace tolva
