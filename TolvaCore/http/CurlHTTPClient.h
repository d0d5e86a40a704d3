#pragma once

#include <cstddef>

#include "http/HTTPClient.h"

namespace tolva {

// HTTPClient over libcurl: HTTP and HTTPS only (redirects too, at most five), compressed
// answers accepted, whole answers larger than `maxResponseBytes` refused (streamed answers have
// no limit). Safe to use from several threads at once; each request has its own transfer.
class CurlHTTPClient : public HTTPClient {
public:
    static constexpr std::size_t defaultMaxResponseBytes = 256u << 20;
    static constexpr long maxRedirects = 5;

    explicit CurlHTTPClient(std::size_t maxResponseBytes = defaultMaxResponseBytes);

    // HTTPClient
    std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) override;
    std::expected<void, HTTPError> stream(const HTTPClientRequest& request, HTTPStreamReceiver& receiver) override;

private:
    std::size_t maxResponseBytes_;
};

}  // namespace tolva
