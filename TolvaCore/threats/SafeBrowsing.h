#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "http/HTTPClientRequest.h"

// The Safe Browsing v4 "threatMatches:find" call for a list of host names, with the user's own
// API key. Nothing here sends the request.
namespace tolva::SafeBrowsing {

// Entries one request may hold; hosts past this count are left out.
inline constexpr std::size_t maxEntries = 500;

// The service's public "threatMatches:find" address.
std::string_view publicEndpoint();

// The prepared POST to `endpoint`. The key travels percent-encoded as the "key" query value, so
// the request's URL holds a secret: log `url.withoutQuery()` only. Nothing when no address can
// be formed.
std::optional<HTTPClientRequest> lookup(std::string_view apiKey, const std::vector<std::string>& hosts,
                                        std::string_view endpoint = publicEndpoint());

using Matches = std::unordered_map<std::string, std::vector<std::string>>;

// The threat types reported per host, in answer order; empty for an answer that is not a match
// list.
Matches parse(std::span<const std::uint8_t> answer);
// The same, but nothing for an answer that is not the service's answer at all (an HTML page, a
// list, "matches" that is not a list): only a JSON object is an answer, and one without
// "matches" says that nothing matched.
std::optional<Matches> parseAnswer(std::span<const std::uint8_t> answer);

}  // namespace tolva::SafeBrowsing
