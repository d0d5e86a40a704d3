#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "http/HTTPClientRequest.h"

namespace tolva {

// Why a request got no answer. The message names the host and path, never the query.
struct HTTPError {
    std::string message;
};

// Takes an answer as it arrives. Either function may end the transfer by returning false.
class HTTPStreamReceiver {
public:
    virtual ~HTTPStreamReceiver() = default;
    // The answer's status, once its headers are in and before any byte of its body.
    virtual bool receiveStatus(int status) = 0;
    // The next bytes of the body, in order; the next bytes are read only after this returns.
    virtual bool receiveBytes(std::span<const std::uint8_t> bytes) = 0;
};

// Sends requests and waits for their answers; callers keep it off threads that must not block.
// Any HTTP status is an answer: the caller decides what a status other than 200 means. A
// request's time-out bounds each silence of the server; its deadline, when it has one, the
// whole exchange.
class HTTPClient {
public:
    virtual ~HTTPClient() = default;
    // The whole answer at once.
    virtual std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) = 0;
    // The answer handed to `receiver` piece by piece, however long it runs. Returns when the server
    // has ended the answer or the receiver stopped it; an error when the transfer failed first.
    virtual std::expected<void, HTTPError> stream(const HTTPClientRequest& request, HTTPStreamReceiver& receiver) = 0;
};

}  // namespace tolva
