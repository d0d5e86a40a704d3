#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "threats/ThreatCategory.h"

namespace tolva {

// One public threat-intelligence feed: a plain-text file on the web whose every entry means the
// feed's category. The application caches each feed as "<id>.txt".
struct ThreatFeed {
    // How one line of the feed is written (the threat index reads each format).
    enum class Format { hosts, domains, ips, cidrSemicolon, urls };

    std::string id;        // stable, unique in the catalogue; the cache file's stem
    std::string name;      // display name
    std::string provider;  // publisher
    std::string url;       // HTTPS download address
    Format format = Format::domains;
    ThreatCategory category = ThreatCategory::malware;
    std::string infoURL;  // HTTPS page that describes the feed

    // The six feeds the threat index is built from, in indexing order.
    static const std::vector<ThreatFeed>& builtIn();
    // Downloaded with the built-in feeds but read as plain address sets, never indexed.
    static const ThreatFeed& openProxies();
    static const ThreatFeed& torExits();

    friend bool operator==(const ThreatFeed&, const ThreatFeed&) = default;
};

template <>
inline constexpr auto enumCases<ThreatFeed::Format> = std::to_array<EnumCase<ThreatFeed::Format>>({
    {ThreatFeed::Format::hosts, "hosts"},
    {ThreatFeed::Format::domains, "domains"},
    {ThreatFeed::Format::ips, "ips"},
    {ThreatFeed::Format::cidrSemicolon, "cidrSemicolon"},
    {ThreatFeed::Format::urls, "urls"},
});

}  // namespace tolva

template <>
struct std::hash<tolva::ThreatFeed> {
    std::size_t operator()(const tolva::ThreatFeed& feed) const noexcept;
};
