/*
 * Decides which host summaries a search lets through, and groups the survivors into time sections
 * for the card list. `matchingHosts` trims the search once and passes the result to `matches`,
 * which expects a trimmed, non-empty query. The functions keep no state and pass pointers along,
 * so the summaries must outlive the lists returned here.
 */
#include "activity/ActivityFilter.h"

#include "locale/LocaleCase.h"
#include "naming/FriendlyAppName.h"

namespace sentora::ActivityFilter {

namespace {

// The character at `text[at]` decoded from UTF-8 with its length; a broken sequence is one byte.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length, and the mask below strips them. For C2 A0 the
    // length is 2, C2 & 1F gives 2, and (2 << 6) | 20 gives A0, the no-break space.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 1;
    if (length == 1 || at + length > text.size()) return {lead, 1};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {code, length};
}

// Tabs and the space separators of Unicode (general category Zs).
bool isBlank(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool containsIgnoringCase(std::string_view text, std::string_view foldedQuery, const tolva::Locale& locale) {
    // The text alone is folded here; the caller must pass a query already folded with the same
    // locale.
    const std::string folded = tolva::LocaleCase::folding(text, {.caseInsensitive = true}, locale);
    return folded.find(foldedQuery) != std::string::npos;
}

}  // namespace

std::string trimmedQuery(std::string_view search) {
    std::size_t begin = 0;
    while (begin < search.size()) {
        const auto [c, length] = decode(search, begin);
        if (!isBlank(c)) break;
        begin += length;
    }
    // Blanks inside the text survive because `end` moves only past non-blank characters: for "a b
    // " it stops at 3, dropping the last space.
    std::size_t end = begin;  // just past the last character that is not blank
    for (std::size_t at = begin; at < search.size();) {
        const auto [c, length] = decode(search, at);
        at += length;
        if (!isBlank(c)) end = at;
    }
    return std::string(search.substr(begin, end - begin));
}

bool matches(const HostSummary& summary, std::string_view query, const tolva::Locale& locale) {
    // Folded once for the three name tests. The address test below uses the unfolded `query`.
    // `summary.app` is dereferenced, so it must be set.
    const std::string folded = tolva::LocaleCase::folding(query, {.caseInsensitive = true}, locale);
    return containsIgnoringCase(summary.title(), folded, locale) ||
           containsIgnoringCase(summary.app->displayName(), folded, locale) ||
           containsIgnoringCase(tolva::FriendlyAppName::name(*summary.app), folded, locale) ||
           summary.ip.find(query) != std::string::npos;
}

std::vector<const HostSummary*> matchingHosts(const std::vector<const HostSummary*>& hosts, std::string_view search,
                                              const tolva::Locale& locale) {
    const std::string query = trimmedQuery(search);
    if (query.empty()) return hosts;
    std::vector<const HostSummary*> kept;
    for (const HostSummary* summary : hosts) {
        if (matches(*summary, query, locale)) kept.push_back(summary);
    }
    return kept;
}

std::vector<tolva::TimeSection<const HostSummary*>> sections(std::vector<const HostSummary*> rows, tolva::Date now,
                                                             const tolva::Calendar& calendar) {
    return tolva::groupedByTime(
        std::move(rows), [](const HostSummary* row) { return row->lastSeen; }, now, calendar);
}

bool isNew(const HostSummary& summary, tolva::Date now) {
    // The comparison is strict: with now at 100 s, a first event at 96.5 s is new and one at
    // exactly 96 s is not.
    return summary.firstSeen > now.addingSeconds(-freshnessSeconds);
}

// The match is exact and case-sensitive, so an empty stored value gives the cards too.
Layout layoutNamed(std::string_view stored) { return stored == "Table" ? Layout::table : Layout::cards; }

std::string layoutName(Layout layout) { return layout == Layout::table ? "Table" : "Cards"; }

}  // namespace sentora::ActivityFilter
