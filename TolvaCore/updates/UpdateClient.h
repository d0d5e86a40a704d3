#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "updates/UpdateServerConfig.h"

namespace tolva {

class HTTPClient;

// GET requests to the maker's product server, below its "/v1/": the body of an answer from 200 to
// 299, else why not. Neither retries nor logs; its caller decides what a failure means. Holds no
// state, so any thread may call it, several at once.
class UpdateClient {
public:
    using Header = std::pair<std::string, std::string>;

    // The server answered with a status outside 200 to 299.
    struct HTTPFailure {
        int status = 0;
        std::vector<std::uint8_t> body;
        friend bool operator==(const HTTPFailure&, const HTTPFailure&) = default;
    };
    // No answer came: no connection, a time-out, a transfer cut short.
    struct NetworkFailure {
        std::string message;
        friend bool operator==(const NetworkFailure&, const NetworkFailure&) = default;
    };
    using Failure = std::variant<HTTPFailure, NetworkFailure>;

    // The longest the server may stay silent, and the longest a whole exchange may take.
    static constexpr std::chrono::seconds requestTimeout{60};
    static constexpr std::chrono::seconds resourceTimeout{600};

    // "Vigila/" and the program's short version, "?" for a missing one.
    static std::string userAgent(std::string_view shortVersion);

    // `config` is used as given: its user checks that it is configured before making a client.
    UpdateClient(UpdateServerConfig config, std::shared_ptr<HTTPClient> http, std::string userAgent);

    const UpdateServerConfig& config() const { return config_; }
    // The address of `path` ("manifest.json") below the server's "/v1/".
    URL url(std::string_view path) const;
    // `headers` replace fields of the same name, the user agent's included.
    std::expected<std::vector<std::uint8_t>, Failure> get(std::string_view path,
                                                          const std::vector<Header>& headers = {}) const;

private:
    UpdateServerConfig config_;
    std::shared_ptr<HTTPClient> http_;
    std::string userAgent_;
};

// A sentence for a failure, for logs: the status, or the transfer's own message.
std::string describe(const UpdateClient::Failure& failure);

}  // namespace tolva
