/*
 * Builds a GET request below the server's "v1/", sends it through the shared HTTPClient and sorts
 * the answer into a body or one of two failures. The address comes from the configuration and the
 * user agent is fixed at construction, so a call changes no member.
 */
#include "updates/UpdateClient.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/Text.h"
#include "http/HTTPClient.h"

namespace tolva {

std::string UpdateClient::userAgent(std::string_view shortVersion) {
    return "Vigila/" + (shortVersion.empty() ? std::string("?") : std::string(shortVersion));
}

UpdateClient::UpdateClient(UpdateServerConfig config, std::shared_ptr<HTTPClient> http, std::string userAgent)
    : config_(std::move(config)), http_(std::move(http)), userAgent_(std::move(userAgent)) {}

URL UpdateClient::url(std::string_view path) const { return config_.appending("v1/" + std::string(path)); }

std::expected<std::vector<std::uint8_t>, UpdateClient::Failure> UpdateClient::get(
    std::string_view path, const std::vector<Header>& headers) const {
    HTTPClientRequest request{.url = url(path)};
    request.headers.emplace_back("User-Agent", userAgent_);
    // Each given header first removes the fields of its name, whatever their case: "user-agent"
    // replaces the "User-Agent" set above instead of being sent beside it. Of two given headers
    // with the same name, the later one wins.
    for (const auto& [name, value] : headers) {
        std::erase_if(request.headers,
                      [&](const Header& header) { return text::equalsIgnoringASCIICase(header.first, name); });
        request.headers.emplace_back(name, value);
    }
    request.timeout = requestTimeout;
    request.deadline = resourceTimeout;
    auto answer = http_->send(request);
    if (!answer) return std::unexpected(NetworkFailure{std::move(answer.error().message)});
    if (answer->status < 200 || answer->status > 299) {
        // The body goes along with the status, so a caller can still read what the server said
        // about the error.
        return std::unexpected(HTTPFailure{answer->status, std::move(answer->body)});
    }
    return std::move(answer->body);
}

std::string describe(const UpdateClient::Failure& failure) {
    if (const auto* http = std::get_if<UpdateClient::HTTPFailure>(&failure)) {
        return fmt::format("the server answered HTTP {}", http->status);
    }
    return std::get<UpdateClient::NetworkFailure>(failure).message;
}

}  // namespace tolva
