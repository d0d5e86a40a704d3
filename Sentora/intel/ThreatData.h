#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/Date.h"
#include "intel/ThreatSwitches.h"
#include "risk/IPv4Set.h"
#include "threats/ThreatIndex.h"

namespace sentora {

class IntelCache;

// Everything the threat-data folder holds, read and indexed: made off the GUI thread from the
// cached files, then only read. Parts whose file could not be read are none, so that the service
// keeps what it had for them.
struct ThreatData {
    // Data counts as current while its oldest list is younger than this.
    static constexpr double freshFor = 72'000;

    tolva::ThreatIndex index;
    // When each built-in feed's file last changed, in feed order; none for a missing file.
    std::vector<std::optional<tolva::Date>> feedDates;
    std::optional<std::unordered_set<std::string>> torExits;
    std::optional<std::set<std::string>> kev;
    std::optional<tolva::IPv4Set> openProxies;
    // The filter's threat lists, sorted so that an unchanged index gives equal lists.
    ThreatLists lists;

    // The newest of the built-in feeds' files: when the data was last updated.
    std::optional<tolva::Date> lastUpdate() const;
    // Whether a built-in feed's file is missing or older than `freshFor`: one fresh list must not
    // hide the lists that failed to update.
    bool needsRefresh(tolva::Date now) const;

    // The lines of a Tor exit list that are addresses, as written (blanks around them trimmed).
    static std::unordered_set<std::string> torExitsOf(std::string_view text);
    // What the folder holds; a part whose file cannot be read is taken from `previous`.
    static ThreatData load(const IntelCache& cache, const ThreatData* previous);
};

}  // namespace sentora
