#include "threats/OSINTLinks.h"

#include "hosts/HostInput.h"
#include "net/IPAddress.h"

namespace tolva::OSINTLinks {
namespace {

struct Service {
    const char* label;
    const char* prefix;  // the look-up address up to the looked-up text
};

constexpr Service nameServices[] = {
    {"VirusTotal (domain)", "https://www.virustotal.com/gui/domain/"},
    {"urlscan.io", "https://urlscan.io/search/#domain:"},
    {"URLhaus", "https://urlhaus.abuse.ch/browse.php?search="},
    {"Whois", "https://www.whois.com/whois/"},
};
constexpr Service addressServices[] = {
    {"VirusTotal (IP)", "https://www.virustotal.com/gui/ip-address/"},
    {"AbuseIPDB", "https://www.abuseipdb.com/check/"},
    {"Shodan", "https://www.shodan.io/host/"},
    {"GreyNoise", "https://viz.greynoise.io/ip/"},
};

template <std::size_t N>
void append(std::vector<Link>& links, const Service (&services)[N], const std::string& subject) {
    for (const Service& service : services) {
        // A text that does not form an address leaves its link out.
        if (auto address = URL::parse(service.prefix + subject)) links.push_back({service.label, std::move(*address)});
    }
}

}  // namespace

std::vector<Link> links(const std::optional<std::string>& host, const std::optional<std::string>& ip) {
    std::vector<Link> result;
    if (host) {
        const std::string name = HostInput::normalizedHost(*host);
        if (!IPAddress::parse(name)) append(result, nameServices, url::percentEncodedHost(name));
    }
    // The address text goes in as given, so it must stand in a path as it is: a zone suffix
    // ("%..." that the address test ignores) could otherwise reach into the link's path or query.
    if (ip && IPAddress::parse(*ip) && url::percentEncodedPathSegment(*ip) == *ip) append(result, addressServices, *ip);
    return result;
}

}  // namespace tolva::OSINTLinks
