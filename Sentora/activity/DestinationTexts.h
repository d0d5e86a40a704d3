#pragma once

#include <string>

#include "connections/HostSummary.h"
#include "locale/Locale.h"

// How one app-and-destination summary is worded and keyed in the Activity page's cards, its
// table and the block replay.
namespace sentora::DestinationTexts {

// The title for name-look-up ports ("DNS lookups via …"); else the host or resolved name, or
// "a server in <country>", or the address and port.
std::string displayName(const HostSummary& summary, const tolva::Locale& locale);
// "192.0.2.1:443", "[2001:db8::1]:443".
std::string addressText(const HostSummary& summary);
// The country's name; "Local network" for a local server, "Unknown" when no place is known.
std::string countryName(const HostSummary& summary, const tolva::Locale& locale);
std::string appName(const HostSummary& summary);
// The country code, or "~" without one, so rows of no country sort as one block.
std::string countrySortKey(const HostSummary& summary);
// Denied first, then allowed, then undecided.
int verdictRank(const HostSummary& summary);
// "tcp 00443": rows group by protocol, then order by port number.
std::string portSortKey(const HostSummary& summary);
// "TCP 443".
std::string portText(const HostSummary& summary);
// The name learned from a DNS answer; "app-provided" when only the app named it; else a dash.
std::string dnsNameText(const HostSummary& summary);
// Where the DNS name column's text came from.
std::string dnsNameHelp(const HostSummary& summary);

}  // namespace sentora::DestinationTexts
