/*
 * Judges the kind of a network by searching its owner's name for keywords, and gives each kind a
 * localized title. `classifyNetwork` settles Tor exits and missing names first, then lowercases
 * the name once and hands it to `mentionsAny` with one list after another. The first list with a
 * hit decides, so the order of the lists matters as much as their content.
 */
#include "risk/NetworkKind.h"

#include <algorithm>
#include <string_view>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "json/JSONCoding.h"

namespace tolva {
namespace {

// Lower case, matched as substrings, tried in this order within each list.
constexpr std::array<std::string_view, 17> vpnKeywords{
    "m247",       "mullvad", "nordvpn",    "tefincom",  "packethub",
    "datapacket", "cdnext",  "proton",     "surfshark", "private internet access",
    "expressvpn", "ivpn",    "windscribe", "hide.me",   "purevpn",
    "cyberghost", "kape",
};
constexpr std::array<std::string_view, 10> cdnKeywords{
    "akamai", "fastly", "edgecast", "limelight", "stackpath", "bunny", "cdn77", "cachefly", "imperva", "incapsula",
};
// The last entry, "hosting", is a catch-all: it claims any name containing that word which the VPN
// and CDN lists have not already taken.
constexpr std::array<std::string_view, 53> hostingKeywords{
    "ovh",
    "hetzner",
    "digitalocean",
    "linode",
    "akamai connected cloud",
    "vultr",
    "choopa",
    "contabo",
    "leaseweb",
    "scaleway",
    "online s.a.s",
    "ionos",
    "1&1",
    "hostinger",
    "godaddy",
    "namecheap",
    "hostwinds",
    "colocrossing",
    "psychz",
    "server.ua",
    "hivelocity",
    "quadranet",
    "worldstream",
    "aeza",
    "frantech",
    "buyvm",
    "ponynet",
    "serverion",
    "dedipath",
    "datacamp",
    "combahton",
    "netcup",
    "hostpapa",
    "a2 hosting",
    "liquid web",
    "kamatera",
    "alibaba",
    "tencent",
    "huawei cloud",
    "selectel",
    "timeweb",
    "vdsina.ru",
    "hostkey",
    "stark industries",
    "pq hosting",
    "bl networks",
    "cloudzy",
    "hostry",
    "ip volume",
    "ipvolume",
    "sharktech",
    "zenlayer",
    "hosting",
};
// Google is listed by two longer phrases rather than by its bare name, so an owner such as "Google
// Fiber" matches neither.
constexpr std::array<std::string_view, 9> cloudKeywords{
    "amazon", "aws", "google cloud", "google llc", "microsoft", "azure", "oracle", "ibm cloud", "cloudflare",
};
// The trailing space in "bt " and "sky " keeps them from matching the start of a longer word:
// "skyline" does not contain "sky ". The broad words at the end are why this list is tried last.
constexpr std::array<std::string_view, 35>
    ispKeywords{
        "orange",    "free sas",      "sfr",
        "bouygues",  "comcast",       "verizon",
        "at&t",      "charter",       "deutsche telekom",
        "vodafone",  "telefonica",    "bt ",
        "sky ",      "virgin",        "swisscom",
        "proximus",  "kpn",           "telia",
        "telenor",   "maroc telecom", "iam",
        "t-mobile",  "sprint",        "cox",
        "spectrum",  "rogers",        "bell canada",
        "telstra",   "optus",         "ntt",
        "kddi",      "softbank",      "telecom",
        "broadband", "mobile",  // words any provider's name may carry
    };

// The search is case-sensitive, so `name` must already be in lower case, as the keywords are.
template <std::size_t N>
bool mentionsAny(const std::string& name, const std::array<std::string_view, N>& keywords) {
    return std::ranges::any_of(keywords,
                               [&](std::string_view keyword) { return name.find(keyword) != std::string::npos; });
}

}  // namespace

// The Tor flag is tested before the name, so an exit without a known owner is still `tor`. A name
// that fits several lists goes to the earliest: "OVH Telecom" becomes "ovh telecom", misses the
// VPN and CDN lists and is `hosting` through "ovh", although "telecom" is an internet provider
// keyword.
NetworkKind classifyNetwork(const std::optional<std::string>& ownerName, bool isTorExit) {
    if (isTorExit) return NetworkKind::tor;
    if (!ownerName) return NetworkKind::unknown;
    const std::string name = unicode::lowercased(*ownerName);
    if (name.empty()) return NetworkKind::unknown;
    if (mentionsAny(name, vpnKeywords)) return NetworkKind::vpnProxy;
    if (mentionsAny(name, cdnKeywords)) return NetworkKind::cdn;
    if (mentionsAny(name, hostingKeywords)) return NetworkKind::hosting;
    if (mentionsAny(name, cloudKeywords)) return NetworkKind::cloud;
    if (mentionsAny(name, ispKeywords)) return NetworkKind::isp;
    return NetworkKind::unknown;
}

std::string title(NetworkKind kind) {
    // Without a default case, compilers can warn when a new kind has no title; the return after
    // the switch covers values outside the enumeration.
    switch (kind) {
        case NetworkKind::hosting: return localized("Hosting / datacenter");
        case NetworkKind::cloud: return localized("Cloud provider");
        case NetworkKind::cdn: return localized("Content delivery network");
        case NetworkKind::vpnProxy: return localized("VPN / proxy provider");
        case NetworkKind::tor: return localized("Tor exit node");
        case NetworkKind::isp: return localized("Home or mobile internet provider");
        case NetworkKind::unknown: return localized("Unknown network");
    }
    return {};
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::NetworkKind);
