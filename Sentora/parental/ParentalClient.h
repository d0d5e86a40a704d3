#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updates/UpdateServerConfig.h"

namespace tolva {
class HTTPClient;
}

namespace sentora {

// The maker's server as the blocked pages use it: the pages' match strings are uploaded,
// addressed by the SHA-256 of the upload itself, and the settings of private page look-ups are
// fetched. Blocking: it runs away from the GUI thread. It keeps no state and retries nothing.
class ParentalClient {
public:
    struct PIRSettings {
        std::string server;
        std::string issuer;
        std::string token;  // handed on as it came; the program stores none
        std::string usecase;
        friend bool operator==(const PIRSettings&, const PIRSettings&) = default;
    };

    struct Failure {
        enum class Kind { http, network, badAnswer };
        Kind kind;
        int status = 0;  // for http: the answer's status, 0 for an answer that is not HTTP
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    static constexpr std::chrono::milliseconds timeout{60'000};

    ParentalClient(tolva::UpdateServerConfig config, std::shared_ptr<tolva::HTTPClient> http)
        : config_(std::move(config)), http_(std::move(http)) {}

    // {"pages":[…]} written compactly, every "/" inside a text as "\/"; what is uploaded.
    static std::string pagesBody(std::span<const std::string> pages);
    // The upload's address: 64 lower-case hexadecimal digits of the SHA-256 of its body.
    static std::string pagesKey(std::string_view body);

    std::expected<void, Failure> uploadPages(std::span<const std::string> pages) const;
    std::expected<PIRSettings, Failure> fetchPIRSettings() const;

    // The sentence the user is shown for a failed sync.
    static std::string message(const Failure& failure);
    // A failure that a minute may mend: no answer, or an error of the server itself.
    static bool isWorthRetrying(const Failure& failure);

private:
    std::expected<std::vector<std::uint8_t>, Failure> send(std::string method, std::string_view path,
                                                           std::optional<std::string> body) const;

    tolva::UpdateServerConfig config_;
    std::shared_ptr<tolva::HTTPClient> http_;
};

}  // namespace sentora
