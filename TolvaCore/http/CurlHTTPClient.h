#pragma once

#include <cstddef>

#include "foundation/Clock.h"
#include "http/HTTPClient.h"

namespace tolva {

// HTTPClient over libcurl: HTTP and HTTPS only (redirects too, at most five), compressed
// answers accepted, whole answers larger than `maxResponseBytes` (or the request's own limit)
// refused (streamed answers have no limit). Silences and deadlines are measured on a clock,
// the system's steady one unless a test gives its own. Safe to use from several threads at
// once; each request has its own transfer.
class CurlHTTPClient : public HTTPClient {
public:
    static constexpr std::size_t defaultMaxResponseBytes = 256u << 20;
    static constexpr long maxRedirects = 5;

    explicit CurlHTTPClient(std::size_t maxResponseBytes = defaultMaxResponseBytes);
    // `clock` must outlive the client.
    CurlHTTPClient(std::size_t maxResponseBytes, const Clock& clock);

    // HTTPClient
    std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) override;
    std::expected<void, HTTPError> stream(const HTTPClientRequest& request, HTTPStreamReceiver& receiver) override;

private:
    std::size_t maxResponseBytes_;
    const Clock& clock_;
};

}  // namespace tolva
