#include "activity/DestinationTexts.h"

#include <cstdio>

#include "naming/ConnectionFilter.h"
#include "naming/FriendlyAppName.h"
#include "wording/ActivityCopy.h"

namespace sentora::DestinationTexts {

namespace {

const char* protocolName(tolva::NetProto proto) {
    switch (proto) {
        case tolva::NetProto::tcp: return "tcp";
        case tolva::NetProto::udp: return "udp";
        case tolva::NetProto::any: break;
    }
    return "any";
}

}  // namespace

std::string displayName(const HostSummary& summary, const tolva::Locale& locale) {
    if (tolva::ConnectionFilter::isDNSPort(summary.port)) return summary.title();
    const std::optional<std::string> country = summary.geo ? summary.geo->country : std::nullopt;
    return tolva::ActivityCopy::remoteText(summary.name(), country, locale);
}

std::string appName(const HostSummary& summary) { return tolva::FriendlyAppName::name(summary.app); }

std::string countrySortKey(const HostSummary& summary) {
    if (summary.geo && summary.geo->country) return *summary.geo->country;
    return "~";
}

int verdictRank(const HostSummary& summary) {
    if (!summary.verdict) return 2;
    return *summary.verdict == tolva::Action::deny ? 0 : 1;
}

std::string portSortKey(const HostSummary& summary) {
    char port[8];
    std::snprintf(port, sizeof port, "%05u", static_cast<unsigned>(summary.port));
    return std::string(protocolName(summary.proto)) + " " + port;
}

std::string portText(const HostSummary& summary) {
    std::string name = protocolName(summary.proto);
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    return name + " " + std::to_string(summary.port);
}

std::string dnsNameText(const HostSummary& summary) {
    if (summary.resolvedHost) return *summary.resolvedHost;
    if (summary.host) return "app-provided";
    return "\u2014";
}

std::string dnsNameHelp(const HostSummary& summary) {
    if (summary.host) return "The app asked for this hostname directly";
    if (summary.resolvedHost) return "Learned from a DNS answer";
    return "No DNS answer seen";
}

}  // namespace sentora::DestinationTexts
