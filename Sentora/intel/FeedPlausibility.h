#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "threats/ThreatFeed.h"

// Whether a downloaded answer is the list it should be, before it may replace the cached copy:
// a sign-in page of a hotel network, an error page or an empty answer served as 200 must never
// take the place of the last good list.
namespace sentora::FeedPlausibility {

// Markup (a page, not a list): the first character that is not blank is "<".
bool looksLikeMarkup(std::string_view body);

// UTF-8 text, not markup, holding at least one entry as the service reads this feed.
bool isPlausibleFeed(const tolva::ThreatFeed& feed, std::span<const std::uint8_t> body);

// The known-exploited catalogue, listing at least one flaw.
bool isPlausibleCatalogue(std::span<const std::uint8_t> body);

}  // namespace sentora::FeedPlausibility
