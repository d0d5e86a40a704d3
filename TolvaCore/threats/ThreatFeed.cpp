/*
 * Holds the fixed catalogue of threat feeds as constant data. Each accessor builds its static
 * object on the first call and returns a reference to that same object afterwards, so callers may
 * keep pointers to the feeds. The open-proxy and Tor lists have accessors of their own, which
 * keeps them out of any loop over `builtIn`.
 */
#include "threats/ThreatFeed.h"

#include "foundation/Hashing.h"

namespace tolva {
namespace {

// URLhaus, ThreatFox and Feodo Tracker share one publisher, named by its web domain.
constexpr const char* abuseCh = "abuse.ch";

}  // namespace

const std::vector<ThreatFeed>& ThreatFeed::builtIn() {
    using enum Format;
    // Initialised by position: id, name, provider, download address, format, category, information
    // page. The format must match how the file is really written, because `ThreatIndex::build`
    // picks its parser from it alone. The id is what index hits carry, and
    // `ThreatAssessment::combine` uses it to find the name again, so two entries must not share
    // one.
    static const std::vector<ThreatFeed> feeds{
        {"urlhaus", "URLhaus malware hosts", abuseCh, "https://urlhaus.abuse.ch/downloads/hostfile/", hosts,
         ThreatCategory::malware, "https://urlhaus.abuse.ch/"},
        {"threatfox", "ThreatFox IOC hosts", abuseCh, "https://threatfox.abuse.ch/downloads/hostfile/", hosts,
         ThreatCategory::malware, "https://threatfox.abuse.ch/"},
        {"feodo", "Feodo Tracker botnet C2", abuseCh, "https://feodotracker.abuse.ch/downloads/ipblocklist.txt", ips,
         ThreatCategory::botnet, "https://feodotracker.abuse.ch/"},
        {"spamhaus-drop", "Spamhaus DROP", "Spamhaus", "https://www.spamhaus.org/drop/drop.txt", cidrSemicolon,
         ThreatCategory::spamNetwork, "https://www.spamhaus.org/blocklists/do-not-route-or-peer/"},
        {"phishing-army", "Phishing Army", "phishing.army",
         "https://phishing.army/download/phishing_army_blocklist.txt", domains, ThreatCategory::phishing,
         "https://phishing.army/"},
        {"openphish", "OpenPhish community", "OpenPhish", "https://openphish.com/feed.txt", urls,
         ThreatCategory::phishing, "https://openphish.com/"},
    };
    return feeds;
}

const ThreatFeed& ThreatFeed::openProxies() {
    // Carries a category because the type has one; an address here means an open proxy, which no
    // `ThreatCategory` value expresses.
    static const ThreatFeed feed{"firehol-proxies",
                                 "FireHOL open proxies",
                                 "FireHOL",
                                 "https://iplists.firehol.org/files/firehol_proxies.netset",
                                 Format::ips,
                                 ThreatCategory::spamNetwork,
                                 "https://iplists.firehol.org/?ipset=firehol_proxies"};
    return feed;
}

const ThreatFeed& ThreatFeed::torExits() {
    static const ThreatFeed feed{"tor-exits",
                                 "Tor exit list",
                                 "Tor Project",
                                 "https://check.torproject.org/torbulkexitlist",
                                 Format::ips,
                                 ThreatCategory::spamNetwork,
                                 "https://metrics.torproject.org/"};
    return feed;
}

}  // namespace tolva

// Covers the same seven fields that equality compares, so equal feeds hash alike; a field added to
// the struct belongs here only if equality compares it too.
std::size_t std::hash<tolva::ThreatFeed>::operator()(const tolva::ThreatFeed& feed) const noexcept {
    return tolva::hashValues(feed.id, feed.name, feed.provider, feed.url, feed.format, feed.category, feed.infoURL);
}
