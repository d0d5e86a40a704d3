/*
 * Turns one destination summary into display texts for its row and into keys that sort rows. The
 * functions keep no state, so they can be called in any order. The sort key and the shown text for
 * a port share one lowercase protocol name, which the shown text then raises to capitals.
 */
#include "activity/DestinationTexts.h"

#include <cstdio>

#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "naming/ConnectionFilter.h"
#include "naming/FriendlyAppName.h"
#include "wording/ActivityCopy.h"

namespace sentora::DestinationTexts {

namespace {

const char* protocolName(tolva::NetProto proto) {
    switch (proto) {
        case tolva::NetProto::tcp: return "tcp";
        case tolva::NetProto::udp: return "udp";
        case tolva::NetProto::icmp: return "icmp";
        case tolva::NetProto::any: break;
    }
    // Reached for the wildcard protocol and for a value outside the enumeration.
    return "any";
}

}  // namespace

std::string displayName(const HostSummary& summary, const tolva::Locale& locale) {
    // Look-up ports are settled first, so such a row keeps its title even when a name or country
    // is known.
    if (tolva::ConnectionFilter::isDNSPort(summary.port)) return summary.title();
    const auto country = summary.country();
    // Unnamed and unplaced, rows would all read alike: the address and port tell them apart.
    if (!summary.name() && !country) return addressText(summary);
    return tolva::ActivityCopy::remoteText(summary.name(), country, locale);
}

std::string addressText(const HostSummary& summary) {
    const bool v6 = summary.ip.find(':') != std::string::npos;
    return (v6 ? "[" + summary.ip + "]" : summary.ip) + ":" + std::to_string(summary.port);
}

std::string countryName(const HostSummary& summary, const tolva::Locale& locale) {
    if (summary.isLocal()) return tolva::localized("Local network");
    return tolva::CountryFlag::name(summary.country(), locale).value_or(tolva::localized("Unknown"));
}

std::string appName(const HostSummary& summary) { return tolva::FriendlyAppName::name(*summary.app); }

// The tilde follows the ASCII letters, so in ascending order rows without a country come after
// those with a letter code.
std::string countrySortKey(const HostSummary& summary) { return summary.country().value_or("~"); }

int verdictRank(const HostSummary& summary) {
    // The empty case must be handled before the dereference below.
    if (!summary.verdict) return 2;
    return *summary.verdict == tolva::Action::deny ? 0 : 1;
}

std::string portSortKey(const HostSummary& summary) {
    char port[8];
    // Zero padding makes text order match number order: unpadded, "80" would sort after "443",
    // while "00080" sorts before "00443".
    std::snprintf(port, sizeof port, "%05u", static_cast<unsigned>(summary.port));
    return std::string(protocolName(summary.proto)) + " " + port;
}

std::string portText(const HostSummary& summary) {
    std::string name = protocolName(summary.proto);
    // This shift is right only for lowercase ASCII letters, which is all protocolName returns; a
    // digit or hyphen in a new name would be garbled.
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    return name + " " + std::to_string(summary.port);
}

std::string dnsNameText(const HostSummary& summary) {
    if (summary.resolvedHost) return *summary.resolvedHost;
    if (summary.host) return "app-provided";
    return "\u2014";
}

std::string dnsNameHelp(const HostSummary& summary) {
    if (summary.host) return "The app asked for this hostname directly";
    if (summary.resolvedHost) return "Learned from a DNS answer";
    return "No DNS answer seen";
}

}  // namespace sentora::DestinationTexts
