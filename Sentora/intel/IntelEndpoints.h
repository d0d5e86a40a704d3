#pragma once

#include <string>
#include <vector>

#include "threats/ThreatFeed.h"

namespace sentora {

// Where the threat intelligence sends its requests: the feeds with their download addresses, in
// the order they are fetched, the known-exploited catalogue, the CVE API and Safe Browsing. Tests
// and the end-to-end run point them at servers of their own.
struct IntelEndpoints {
    // The six built-in feeds, then the Tor exit list and the open proxies.
    std::vector<tolva::ThreatFeed> feeds;
    std::string catalogue;
    std::string cveAPI;
    std::string safeBrowsing;

    // The public services.
    static IntelEndpoints standard();
    // Every service under one base address: each feed at "/feeds/<id>.txt", the catalogue at
    // "/kev.json", the CVE API at "/cves" and Safe Browsing at "/threatMatches:find".
    static IntelEndpoints under(const std::string& base);
};

}  // namespace sentora
