/*
 * Turns the text of threat feeds into searchable tables and answers which feeds list a
 * destination. `build` cleans each line, parses it by the feed's format and routes it to the name
 * table, the address table or the range list. Names and addresses are brought to one normal form
 * both when stored and when looked up; without that, different spellings of the same destination
 * would miss each other. Look-ups are const and expect building to be over, as nothing here locks
 * the tables.
 */
#include "threats/ThreatIndex.h"

#include <algorithm>
#include <array>

#include "foundation/Hashing.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "net/IPAddress.h"

namespace tolva {
namespace {

constexpr std::array<std::string_view, 3> nonDomainNames{"localhost", "0.0.0.0", "local"};

// A linear scan suffices for such short lists. Feed and category are compared together, so one
// feed may appear twice under different categories.
void insertHit(ThreatIndex::Hits& hits, std::string_view feedID, ThreatCategory category) {
    const bool present = std::ranges::any_of(
        hits, [&](const ThreatIndex::Hit& hit) { return hit.category == category && hit.feedID == feedID; });
    if (!present) hits.push_back({std::string(feedID), category});
}

bool isComment(std::string_view line) {
    return line.starts_with('#') || line.starts_with(';') || line.starts_with('!');
}

}  // namespace

std::size_t ThreatIndex::build(std::string_view text, const ThreatFeed& feed) {
    // Room for one entry a line up front: large feeds would otherwise rehash again and again.
    const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n'));
    // Counts line breaks, comments included, so it is only an estimate; a wrong one costs memory
    // or a rehash, not correctness.
    if (feed.format == ThreatFeed::Format::ips)
        ips.reserve(ips.size() + lines);
    else if (feed.format != ThreatFeed::Format::cidrSemicolon)
        domains.reserve(domains.size() + lines);
    std::size_t added = 0;
    text::forEachNonEmptyLine(text, [&](std::string_view line) {
        line = unicode::trimmingSpaces(line);
        if (line.empty() || isComment(line)) return;
        // Cuts a trailing remark. The line cannot become empty here, since lines starting with "#"
        // have already been dropped. A URL loses its fragment, which does not affect its host.
        if (const auto remark = line.find('#'); remark != std::string_view::npos) {
            line = unicode::trimmingSpaces(line.substr(0, remark));
        }
        switch (feed.format) {
            case ThreatFeed::Format::domains: added += insertDomain(line, feed.id, feed.category); break;
            case ThreatFeed::Format::ips: added += insertAddress(line, feed.id, feed.category); break;
            case ThreatFeed::Format::cidrSemicolon: {
                const auto pieces = text::splitDroppingEmpty(line, ";");
                const auto range = CIDR::parse(unicode::trimmingSpaces(pieces.empty() ? "" : pieces.front()));
                if (!range || touchesReservedRange(*range)) break;
                cidrs.push_back({*range, {feed.id, feed.category}});
                added += 1;
                break;
            }
            case ThreatFeed::Format::urls: {
                const auto url = URL::parse(line);
                if (!url || !url->host()) break;
                const std::string& host = *url->host();
                added += IPAddress::parse(host) ? insertAddress(host, feed.id, feed.category)
                                                : insertDomain(host, feed.id, feed.category);
                break;
            }
            case ThreatFeed::Format::hosts: {
                const auto fields = text::splitDroppingEmpty(line, " \t");
                if (fields.size() >= 2) added += insertDomain(fields[1], feed.id, feed.category);
                break;
            }
        }
    });
    // Rebuilt from all ranges, not just this feed's, so that position n in the table still means
    // `cidrs[n]`, which `lookup` relies on.
    if (feed.format == ThreatFeed::Format::cidrSemicolon) {
        std::vector<CIDR> ranges;
        ranges.reserve(cidrs.size());
        for (const RangeEntry& entry : cidrs) ranges.push_back(entry.range);
        cidrTable = AddressRangeTable(ranges);
    }
    return added;
}

// Address texts are handed on to `insertAddress`, so a feed of names may also list addresses. A
// name without a dot is refused: listing "com" would otherwise match everything below it.
std::size_t ThreatIndex::insertDomain(std::string_view name, std::string_view feedID, ThreatCategory category) {
    const std::string normalized = HostInput::normalizedHost(name);
    const bool isAddress = IPAddress::parse(normalized).has_value();
    if (normalized.size() > HostInput::maxNameLength) return 0;
    if (normalized.find('.') != std::string::npos && !isAddress &&
        std::ranges::find(nonDomainNames, normalized) == nonDomainNames.end()) {
        insertHit(domains[normalized], feedID, category);
        return 1;
    }
    return isAddress ? insertAddress(normalized, feedID, category) : 0;
}

std::size_t ThreatIndex::insertAddress(std::string_view text, std::string_view feedID, ThreatCategory category) {
    const auto address = IPAddress::parse(text);
    if (!address || address->isPrivate()) return 0;
    // Keyed by the canonical text rather than the feed's own spelling, since `lookup` searches by
    // `description()` too.
    insertHit(ips[address->description()], feedID, category);
    return 1;
}

const std::vector<CIDR>& ThreatIndex::reservedRanges() {
    static const std::vector<CIDR> ranges = [] {
        std::vector<CIDR> parsed;
        for (const char* text : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                                 "172.16.0.0/12", "192.168.0.0/16", "::/127", "fc00::/7", "fe80::/10"}) {
            // Dereferenced unchecked, so each literal in the list must be a valid range.
            parsed.push_back(*CIDR::parse(text));
        }
        return parsed;
    }();
    return ranges;
}

bool ThreatIndex::touchesReservedRange(const CIDR& range) {
    return std::ranges::any_of(reservedRanges(), [&](const CIDR& reserved) {
        if (reserved.network.family() != range.network.family()) return false;
        return CIDR::maskNetwork(range.network, reserved.prefixLength) == reserved.network ||
               CIDR::maskNetwork(reserved.network, range.prefixLength) == range.network;
    });
}

std::vector<ThreatIndex::Match> ThreatIndex::lookup(const std::optional<std::string>& host,
                                                    const std::optional<std::string>& ip) const {
    std::vector<Match> matches;
    // A host that is itself an address has no parent names, so it is skipped; only `ip` leads to
    // the address tables.
    if (host && !IPAddress::parse(*host)) {
        std::string storage;
        // Names longer than DNS carries are never listed: of a longer host only the parents that
        // fit are looked up, so a name as long as a TLS hello allows costs no more than a real one.
        HostSuffixes::walk(HostInput::normalizedHost(*host, storage), [&](std::string_view suffix) {
            if (suffix.find('.') == std::string_view::npos) return true;  // a last label alone is never listed
            if (suffix.size() > HostInput::maxNameLength) return false;
            if (const auto found = domains.find(suffix); found != domains.end()) {
                for (const Hit& hit : found->second) matches.push_back({std::string(suffix), hit});
            }
            // Goes on after a match, so "a.bad.example" reports listings of both itself and
            // "bad.example".
            return false;
        });
    }
    const auto address = ip ? IPAddress::parse(*ip) : std::nullopt;
    if (address && !address->isPrivate()) {
        const std::string key = address->description();
        if (const auto found = ips.find(key); found != ips.end()) {
            for (const Hit& hit : found->second) matches.push_back({key, hit});
        }
        std::vector<std::size_t> holding;
        cidrTable.forEachHolding(*address, [&](std::size_t position) { holding.push_back(position); });
        // Puts range matches in reading order, whatever order the table visits them in.
        std::ranges::sort(holding);
        for (const std::size_t position : holding)
            matches.push_back({cidrs[position].range.description(), cidrs[position].hit});
    }
    return matches;
}

std::vector<std::string> ThreatIndex::domainList() const {
    std::vector<std::string> names;
    names.reserve(domains.size());
    for (const auto& entry : domains) names.push_back(entry.first);
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> ThreatIndex::addressList() const {
    std::vector<std::string> addresses;
    addresses.reserve(addressCount());
    for (const auto& entry : ips) addresses.push_back(entry.first);
    for (const auto& entry : cidrs) addresses.push_back(entry.range.description());
    std::ranges::sort(addresses);
    return addresses;
}

}  // namespace tolva

std::size_t std::hash<tolva::ThreatIndex::Hit>::operator()(const tolva::ThreatIndex::Hit& hit) const noexcept {
    return tolva::hashValues(hit.feedID, hit.category);
}
