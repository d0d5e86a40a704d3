#pragma once

#include <expected>
#include <string>

#include "http/HTTPClientRequest.h"

namespace tolva {

// Why a request got no answer. The message names the host and path, never the query.
struct HTTPError {
    std::string message;
};

// Sends one request and waits for its answer; callers keep it off threads that must not block.
// Any HTTP status is an answer: the caller decides what a status other than 200 means.
class HTTPClient {
public:
    virtual ~HTTPClient() = default;
    virtual std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) = 0;
};

}  // namespace tolva
