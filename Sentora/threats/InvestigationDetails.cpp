/*
 * Builds the rows and links of the sheet's technical section from a host summary, a risk report
 * and a threat assessment. Each function is independent and keeps no state; the caller looks up
 * the Tor, proxy and resolver answers first and passes them in. Missing values are handled in two
 * ways: the network and connection tables keep their rows and show a placeholder, while the
 * inspection table leaves the row out.
 */
#include "threats/InvestigationDetails.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "foundation/Text.h"
#include "risk/NetworkKind.h"
#include "threats/OSINTLinks.h"
#include "threats/ThreatFeed.h"

namespace sentora::InvestigationDetails {
namespace {

constexpr const char* enDash = "\u2013";

std::string joinedLines(const std::vector<std::string>& items) { return tolva::text::joined(items, "\n"); }
std::string joinedList(const std::vector<std::string>& items) { return tolva::text::joined(items, ", "); }

std::string bytes(std::uint64_t count) {
    // Counts past the largest signed 64-bit value are shown as that value.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The limit is applied while the count is still unsigned, so a huge count cannot turn negative
    // in a signed conversion.
    return tolva::fileSizeText(std::min(count, largest));
}

std::string upper(std::string text) {
    // Only the ASCII letters a to z change, whatever the locale: "tcp" becomes "TCP", and bytes of
    // multi-byte characters stay as they are.
    for (auto& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return text;
}

}  // namespace

std::vector<Row> network(const HostSummary& host, bool torExit, bool openProxy) {
    // The owner is kept optional because it is used twice: as a row of its own, and to classify
    // the network, where a missing owner must stay distinct from the word "Unknown".
    const std::optional<std::string> owner = host.geo ? host.geo->asnOrg : std::nullopt;
    std::string asn = enDash;
    // Number 64500 is shown as "AS64500"; without location data or a number the dash stays.
    if (host.geo && host.geo->asn) asn = "AS" + std::to_string(*host.geo->asn);
    return {
        {tolva::localized("IP address"), host.ip},
        {tolva::localized("Owner"), owner ? *owner : tolva::localized("Unknown")},
        {tolva::localized("ASN"), asn},
        {tolva::localized("Type"), tolva::title(tolva::classifyNetwork(owner, torExit))},
        {tolva::localized("Open proxy list"), tolva::localized(openProxy ? "Listed (FireHOL)" : "Not listed")},
        {tolva::localized("Tor exit"), tolva::localized(torExit ? "Yes" : "No")},
    };
}

std::vector<Row> connection(const HostSummary& host, const std::set<std::string>& dnsNames) {
    const std::vector<std::string> names(dnsNames.begin(), dnsNames.end());  // a set is sorted
    return {
        {tolva::localized("DNS names"), names.empty() ? tolva::localized("None seen") : joinedList(names)},
        {tolva::localized("Port"), upper(std::string(tolva::rawValue(host.proto))) + " " + std::to_string(host.port)},
        {tolva::localized("Traffic"), "\u2193 " + bytes(host.bytesIn) + "  \u2191 " + bytes(host.bytesOut)},
    };
}

std::vector<Row> inspection(const tolva::InspectionDigest& digest) {
    std::vector<Row> rows;
    // Dropping empty values here lets the calls below pass every field without testing it first.
    // The label is the untranslated key and is localized only when the row is kept.
    const auto add = [&](const char* label, const std::string& value) {
        if (!value.empty()) rows.push_back({tolva::localized(label), value});
    };
    // The server name is optional, so it must be tested before it is dereferenced; the other
    // fields are lists.
    if (digest.sni) add("TLS server name", *digest.sni);
    add("Protocols", joinedList(digest.protocols));
    add("TLS fingerprint (JA4)", joinedLines(digest.fingerprints));
    add("User-Agent", joinedLines(digest.userAgents));
    add("Sent in clear", joinedList(digest.findings));
    add("Blocked because", joinedList(digest.blockedReasons));
    return rows;
}

std::vector<Link> frameworkLinks(const tolva::RiskReport& report) {
    std::vector<Link> links;
    std::unordered_set<std::string> seen;
    for (const auto& factor : report.factors) {
        for (const auto& ref : factor.refs) {
            // insert reports whether the id was new, so when two factors cite the same entry, the
            // first one's link stays and the second adds nothing.
            if (seen.insert(ref.id()).second) links.push_back({ref.framework + " " + ref.code, ref.url.string()});
        }
    }
    return links;
}

std::vector<FeedRow> listsChecked(const tolva::ThreatAssessment& assessment) {
    std::vector<FeedRow> rows;
    for (const auto& feed : tolva::ThreatFeed::builtIn()) {
        // The source is compared by its beginning, so evidence still counts for a feed when more
        // text follows the feed's name. Evidence that did not come from a feed never marks a list.
        const bool listed = std::ranges::any_of(assessment.evidence, [&](const auto& evidence) {
            return evidence.fromFeed && evidence.source.starts_with(feed.name);
        });
        // A feed gets its row whether or not it lists the destination. A page address that does
        // not parse becomes an empty string, so no broken link is offered.
        rows.push_back(
            {feed.name + " (" + feed.provider + ")", tolva::URL::parse(feed.infoURL) ? feed.infoURL : "", listed});
    }
    return rows;
}

std::vector<Link> lookUpLinks(const HostSummary& host) {
    std::vector<Link> links;
    for (const auto& link : tolva::OSINTLinks::links(host.name(), host.ip)) {
        links.push_back({link.label, link.address.string()});
    }
    return links;
}

std::set<std::string> dnsNames(const HostSummary& host, const DNSNames& byAddress) {
    // The set merges equal names: if the resolver's answer and the host's own name are the same,
    // it appears once.
    std::set<std::string> names;
    if (const auto found = byAddress.find(host.ip); found != byAddress.end()) names.insert(found->second);
    if (host.host) names.insert(*host.host);
    if (host.resolvedHost) names.insert(*host.resolvedHost);
    return names;
}

}  // namespace sentora::InvestigationDetails
