#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Hashing.h"
#include "net/AddressRangeTable.h"
#include "net/CIDR.h"
#include "threats/ThreatCategory.h"
#include "threats/ThreatFeed.h"

namespace tolva {

// Every domain name, address and address range the downloaded threat feeds list, each tagged
// with the feeds that list it. Built from empty, feed by feed, then only read.
struct ThreatIndex {
    struct Hit {
        std::string feedID;
        ThreatCategory category = ThreatCategory::malware;
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    // The hits of one key, without repeats (a key is rarely listed by more than a few feeds).
    using Hits = std::vector<Hit>;
    struct RangeEntry {
        CIDR range;  // host bits cleared
        Hit hit;
        friend bool operator==(const RangeEntry&, const RangeEntry&) = default;
    };
    // One match of a look-up: the listed text that matched (a name, an address or a range).
    struct Match {
        std::string key;
        Hit hit;
        friend bool operator==(const Match&, const Match&) = default;
    };

    // Normalised names: lower case, no trailing dot, at most `HostInput::maxNameLength` bytes;
    // never an address, "localhost" or a bare label. Looked up by views, without copies.
    std::unordered_map<std::string, Hits, TransparentStringHash, std::equal_to<>> domains;
    // Canonical address texts of public addresses.
    std::unordered_map<std::string, Hits> ips;
    // Ranges in reading order; one that touches a reserved range is never stored. Only `build`
    // adds to it, and it keeps `cidrTable` in step.
    std::vector<RangeEntry> cidrs;
    AddressRangeTable cidrTable;  // the ranges of `cidrs`, at the same positions

    // Adds the entries of one feed's text, read in the feed's format. Returns the number of lines
    // that yielded an entry (a repeated entry counts again).
    std::size_t build(std::string_view text, const ThreatFeed& feed);

    // What lists the destination: its name and each parent name down to two labels, then its
    // exact address, then the ranges holding it.
    std::vector<Match> lookup(const std::optional<std::string>& host, const std::optional<std::string>& ip) const;

    // Single addresses plus ranges.
    std::size_t addressCount() const { return ips.size() + cidrs.size(); }
    // The listed names, sorted ascending: the filter's threat-domain list.
    std::vector<std::string> domainList() const;
    // The listed addresses and then the ranges ("198.51.100.0/24"), sorted ascending: the
    // filter's threat-address list, whose elements holding "/" are ranges.
    std::vector<std::string> addressList() const;

    // Each returns 1 when it stored an entry and 0 when not.
    std::size_t insertDomain(std::string_view name, std::string_view feedID, ThreatCategory category);
    std::size_t insertAddress(std::string_view text, std::string_view feedID, ThreatCategory category);

    // Local, private and link-local ranges that no feed may list (0.0.0.0/8, 10.0.0.0/8, ...).
    static const std::vector<CIDR>& reservedRanges();
    // True when `range` lies inside a reserved range or covers one.
    static bool touchesReservedRange(const CIDR& range);
};

}  // namespace tolva

template <>
struct std::hash<tolva::ThreatIndex::Hit> {
    std::size_t operator()(const tolva::ThreatIndex::Hit& hit) const noexcept;
};
