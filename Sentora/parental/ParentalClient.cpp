/*
 * Turns the pages' match strings into one compact JSON body, puts it on the server under that
 * body's own hash, and fetches the four settings for private look-ups. Both requests go through
 * send(), which blocks and reduces the outcome to either the answer's bytes or a Failure.
 * message() asks isWorthRetrying() about that Failure first, so the sentence shown agrees with the
 * decision to retry.
 */
#include "parental/ParentalClient.h"

#include <nlohmann/json.hpp>

#include "foundation/Localization.h"
#include "foundation/SHA256.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "http/HTTPClient.h"
#include "json/JSONCoding.h"

namespace sentora {

std::string ParentalClient::pagesBody(std::span<const std::string> pages) {
    tolva::JSON::Writer writer;
    writer.raw("{\"pages\":[");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.raw(",");
        const auto& page = pages[i];
        // JSON text has to be UTF-8, so a page that is not valid is repaired before it is written;
        // the hash later covers the repaired form.
        writer.string(tolva::unicode::isValidUTF8(page) ? page : tolva::unicode::repairingUTF8(page));
    }
    writer.raw("]}");
    // A "/" stands only inside texts, so escaping every one escapes exactly those.
    auto body = tolva::JSON::textOf(writer.bytes());
    // A page "a.com/x" goes out as "a.com\/x". pagesKey() hashes these exact bytes, so a change to
    // the escaping would move the same list to another address.
    tolva::text::replaceAll(body, "/", "\\/");
    return body;
}

std::string ParentalClient::pagesKey(std::string_view body) { return tolva::SHA256::hexDigest(body); }

std::expected<std::vector<std::uint8_t>, ParentalClient::Failure> ParentalClient::send(
    std::string method, std::string_view path, std::optional<std::string> body) const {
    tolva::HTTPClientRequest request{.url = config_.appending(path), .method = std::move(method), .timeout = timeout};
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::vector<std::uint8_t>(body->begin(), body->end());
    }
    const auto answer = http_->send(request);
    if (!answer) return std::unexpected(Failure{Failure::Kind::network});
    // The status is kept in the Failure because isWorthRetrying() tells a 503 from a 404 by it.
    if (answer->status < 200 || answer->status > 299)
        return std::unexpected(Failure{Failure::Kind::http, answer->status});
    return answer->body;
}

std::expected<void, ParentalClient::Failure> ParentalClient::uploadPages(std::span<const std::string> pages) const {
    auto body = pagesBody(pages);
    // Must come before the body is moved into send(), which may leave it empty.
    const auto key = pagesKey(body);
    if (auto sent = send("PUT", "/v1/parental/pages/" + key, std::move(body)); !sent) {
        return std::unexpected(sent.error());
    }
    return {};
}

std::expected<ParentalClient::PIRSettings, ParentalClient::Failure> ParentalClient::fetchPIRSettings() const {
    const auto answer = send("POST", "/v1/parental/pir", std::nullopt);
    if (!answer) return std::unexpected(answer.error());
    // With exceptions off, malformed bytes give a discarded value. That is no object, so each
    // look-up below yields null and the result is badAnswer, as for a missing or non-string field.
    const auto value = nlohmann::json::parse(answer->begin(), answer->end(), nullptr, false);
    const auto text = [&](const char* key) -> const std::string* {
        if (!value.is_object()) return nullptr;
        const auto found = value.find(key);
        return found != value.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    const auto* server = text("server");
    const auto* issuer = text("issuer");
    const auto* token = text("token");
    const auto* usecase = text("usecase");
    if (!server || !issuer || !token || !usecase) return std::unexpected(Failure{Failure::Kind::badAnswer});
    return PIRSettings{*server, *issuer, *token, *usecase};
}

std::string ParentalClient::message(const Failure& failure) {
    if (isWorthRetrying(failure)) {
        return tolva::localized(
            "Couldn't reach Vigila's server to update the list. The last list stays active; Vigila tries again in a "
            "minute.");
    }
    if (failure.kind == Failure::Kind::http) {
        return tolva::localized(
            "Vigila's server turned the list down. The last list stays active; Vigila tries again when the list "
            "changes.");
    }
    return tolva::localized("Vigila's server gave an answer Vigila can't use. The last list stays active.");
}

// A network failure or status 503 gives true; 404, or an http failure with status 0, gives false,
// as does badAnswer.
bool ParentalClient::isWorthRetrying(const Failure& failure) {
    return failure.kind == Failure::Kind::network || (failure.kind == Failure::Kind::http && failure.status >= 500);
}

}  // namespace sentora
