/*
 * Prepares a threat look-up for a list of hosts and reads the answer back into threat types by
 * host. `lookup` wraps each host in an address, because the service matches URLs, and
 * `parseAnswer` takes the host out of the matched address again. Sending the request between the
 * two is the caller's part.
 */
#include "threats/SafeBrowsing.h"

#include <algorithm>

#include "json/JSONDocument.h"

namespace tolva::SafeBrowsing {
namespace {

constexpr const char* publicAddress = "https://safebrowsing.googleapis.com/v4/threatMatches:find";
constexpr std::chrono::milliseconds requestTimeout{60'000};

JSON::Value requestBody(const std::vector<std::string>& hosts) {
    JSON::Value entries = JSON::Value::array();
    // Of 1,200 hosts only the first 500 are asked about, without any sign to the caller, who has
    // to split a longer list into several look-ups.
    const std::size_t count = std::min(hosts.size(), maxEntries);
    for (std::size_t i = 0; i < count; ++i) entries.push_back({{"url", "http://" + hosts[i] + "/"}});
    return {
        {"client", {{"clientId", "sentora"}, {"clientVersion", "1.0"}}},
        {"threatInfo",
         {
             {"threatTypes", {"MALWARE", "SOCIAL_ENGINEERING", "UNWANTED_SOFTWARE", "POTENTIALLY_HARMFUL_APPLICATION"}},
             {"platformTypes", {"ANY_PLATFORM"}},
             {"threatEntryTypes", {"URL"}},
             {"threatEntries", std::move(entries)},
         }},
    };
}

}  // namespace

std::string_view publicEndpoint() { return publicAddress; }

std::optional<HTTPClientRequest> lookup(std::string_view apiKey, const std::vector<std::string>& hosts,
                                        std::string_view endpoint) {
    // Encoded, the key can neither add query items nor cut the address short.
    auto url = URL::parse(std::string(endpoint) + "?key=" + url::percentEncodedQueryValue(apiKey));
    if (!url) return std::nullopt;
    return HTTPClientRequest{
        .url = std::move(*url),
        .method = "POST",
        .headers = {{"Content-Type", "application/json"}},
        .body = JSON::dump(requestBody(hosts)),
        .timeout = requestTimeout,
    };
}

// Turns an unusable answer into an empty result; a caller that must tell a failed look-up from "no
// matches" needs `parseAnswer`.
Matches parse(std::span<const std::uint8_t> answer) { return parseAnswer(answer).value_or(Matches{}); }

std::optional<Matches> parseAnswer(std::span<const std::uint8_t> answer) {
    const auto document = JSON::parse(answer);
    if (!document || !document->is_object()) return std::nullopt;
    const JSON::Value* matches = JSON::member(*document, "matches");
    if (!matches) return Matches{};
    if (!JSON::isArrayOfObjects(*matches)) return std::nullopt;

    Matches typesByHost;
    for (const auto& match : *matches) {
        const JSON::Value* threat = JSON::member(match, "threat");
        const auto address = threat ? JSON::stringMember(*threat, "url") : std::nullopt;
        const auto type = JSON::stringMember(match, "threatType");
        const auto url = address ? URL::parse(*address) : std::nullopt;
        // One unusable match is skipped without spoiling the others.
        if (!url || !url->host() || !type) continue;
        // The first match for a host creates its list; a type reported twice appears twice.
        typesByHost[*url->host()].push_back(*type);
    }
    return typesByHost;
}

}  // namespace tolva::SafeBrowsing
