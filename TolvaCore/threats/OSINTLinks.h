#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/URL.h"

// Links to public look-up services for a destination, for the investigation sheet.
namespace tolva::OSINTLinks {

struct Link {
    std::string label;
    URL address;
    friend bool operator==(const Link&, const Link&) = default;
};

// Four name links (VirusTotal, urlscan.io, URLhaus, Whois) for a host that is a name, then four
// address links (VirusTotal, AbuseIPDB, Shodan, GreyNoise) for an ip text that is an address.
std::vector<Link> links(const std::optional<std::string>& host, const std::optional<std::string>& ip);

}  // namespace tolva::OSINTLinks
