/*
 * Checks a downloaded body by running it through the parser for its kind of list and asking for at
 * least one entry; the tests for empty, non-UTF-8 or markup text come first.
 */
#include "intel/FeedPlausibility.h"

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "intel/ThreatData.h"
#include "risk/IPv4Set.h"
#include "threats/CISAKEV.h"
#include "threats/ThreatIndex.h"

namespace sentora::FeedPlausibility {

bool looksLikeMarkup(std::string_view body) { return tolva::text::looksLikeMarkup(body); }

bool isPlausibleFeed(const tolva::ThreatFeed& feed, std::span<const std::uint8_t> body) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.empty() || !tolva::unicode::isValidUTF8(text) || looksLikeMarkup(text)) return false;
    if (feed.id == tolva::ThreatFeed::torExits().id) return !ThreatData::torExitsOf(text).empty();
    if (feed.id == tolva::ThreatFeed::openProxies().id) return !tolva::IPv4Set::parse(text).ranges.isEmpty();
    // Built into a throwaway index, so the check leaves any index in use as it was.
    tolva::ThreatIndex scratch;
    return scratch.build(text, feed) > 0;
}

bool isPlausibleCatalogue(std::span<const std::uint8_t> body) { return !tolva::CISAKEV::parse(body).empty(); }

}  // namespace sentora::FeedPlausibility
