#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "knowledge/KnowledgeEntry.h"
#include "knowledge/ObservedTraffic.h"

namespace sentora {
struct HostSummary;
}

// The why-block panel's words: what this machine saw of a prompted destination's vendor or site,
// and where the knowledge entry comes from.
namespace sentora::WhyBlockTexts {

// A byte count as a file size, with no bytes spelled out ("Zero bytes").
std::string amount(std::uint64_t bytes);
// "1.2 MB sent and 40.0 kB received by 1 app so far.", or "… by 3 apps so far." for any other
// number of apps, none included.
std::string trafficSentence(const tolva::ObservedTraffic& observed);
// "Source: " and the source's host, or its whole text when it has no host.
std::string sourceLabel(const tolva::URL& source);

// What the connection store holds of every destination, as the panel's traffic is gathered from
// it: one item a summary, named by its host, else its resolved name, else its address.
std::vector<tolva::ObservedTraffic::Item> observedItems(const std::vector<HostSummary>& summaries);

}  // namespace sentora::WhyBlockTexts
