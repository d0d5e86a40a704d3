/*
 * Turns the cached files into one ThreatData and tells how old it is. Built-in feeds go into the
 * index and leave a date each, the other files fill optional parts, and the filter's lists are
 * made last, from the finished index.
 */
#include "intel/ThreatData.h"

#include "foundation/Text.h"
#include "intel/IntelCache.h"
#include "net/IPAddress.h"
#include "threats/CISAKEV.h"

namespace sentora {

std::optional<tolva::Date> ThreatData::lastUpdate() const {
    std::optional<tolva::Date> newest;
    for (const auto& date : feedDates) {
        if (date && (!newest || *date > *newest)) newest = date;
    }
    return newest;
}

bool ThreatData::needsRefresh(tolva::Date now) const {
    // Data that was never loaded has no dates at all, so it counts as stale.
    if (feedDates.size() < tolva::ThreatFeed::builtIn().size()) return true;
    for (const auto& date : feedDates) {
        // The limit is 20 hours: a file 19 hours old passes, one 21 hours old asks for a refresh
        // even if the others are new.
        if (!date || now.secondsSince(*date) > freshFor) return true;
    }
    return false;
}

std::unordered_set<std::string> ThreatData::torExitsOf(std::string_view text) {
    std::unordered_set<std::string> exits;
    tolva::text::forEachNonEmptyLine(text, [&](std::string_view line) {
        line = tolva::text::trimmingSpacesAndTabs(line);
        // Parsing only tests the line; the text itself is stored, so comments and headings drop
        // out.
        if (!line.empty() && tolva::IPAddress::parse(line)) exits.emplace(line);
    });
    return exits;
}

ThreatData ThreatData::load(const IntelCache& cache, const ThreatData* previous) {
    ThreatData data;
    for (const auto& feed : tolva::ThreatFeed::builtIn()) {
        const auto file = cache.feedFile(feed);
        const auto text = IntelCache::readText(file);
        // A date or a none is pushed for each feed, which keeps the dates in feed order and lets
        // needsRefresh see a missing file.
        data.feedDates.push_back(text ? IntelCache::modified(file) : std::nullopt);
        if (text) data.index.build(*text, feed);
    }
    if (const auto text = IntelCache::readText(cache.feedFile(tolva::ThreatFeed::torExits()))) {
        data.torExits = torExitsOf(*text);
    }
    if (const auto text = IntelCache::readText(cache.catalogueFile())) {
        data.kev = tolva::CISAKEV::parse(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    }
    if (const auto text = IntelCache::readText(cache.feedFile(tolva::ThreatFeed::openProxies()))) {
        data.openProxies = tolva::IPv4Set::parse(*text);
    }
    if (previous) {
        if (!data.torExits) data.torExits = previous->torExits;
        if (!data.kev) data.kev = previous->kev;
        if (!data.openProxies) data.openProxies = previous->openProxies;
    }
    data.lists = threatListsOf(data.index);
    return data;
}

}  // namespace sentora
