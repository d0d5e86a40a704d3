/*
 * Builds the addresses for the public services and for a single base address from one shared feed
 * list, so both sets hold the same feeds in the same order.
 */
#include "intel/IntelEndpoints.h"

#include "threats/CISAKEV.h"
#include "threats/NVD.h"
#include "threats/SafeBrowsing.h"

namespace sentora {
namespace {

std::vector<tolva::ThreatFeed> everyFeed() {
    auto feeds = tolva::ThreatFeed::builtIn();
    feeds.push_back(tolva::ThreatFeed::torExits());
    feeds.push_back(tolva::ThreatFeed::openProxies());
    return feeds;
}

}  // namespace

IntelEndpoints IntelEndpoints::standard() {
    return {.feeds = everyFeed(),
            .catalogue = tolva::CISAKEV::feedURL().string(),
            .cveAPI = std::string(tolva::NVD::publicAPI()),
            .safeBrowsing = std::string(tolva::SafeBrowsing::publicEndpoint())};
}

IntelEndpoints IntelEndpoints::under(const std::string& base) {
    auto feeds = everyFeed();
    // Only the address changes; the id stays, and IntelCache names the feed's file by it. The base
    // needs no trailing slash, as each path added here begins with one.
    for (auto& feed : feeds) feed.url = base + "/feeds/" + feed.id + ".txt";
    return {.feeds = std::move(feeds),
            .catalogue = base + "/kev.json",
            .cveAPI = base + "/cves",
            .safeBrowsing = base + "/threatMatches:find"};
}

}  // namespace sentora
