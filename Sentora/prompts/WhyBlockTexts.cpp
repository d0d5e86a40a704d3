/*
 * Words traffic totals and knowledge sources as localized text for a panel, and turns connection
 * summaries into the items such totals are gathered from. The functions share no state and can be
 * called in any order.
 */
#include "prompts/WhyBlockTexts.h"

#include "connections/HostSummary.h"
#include "foundation/ByteCount.h"
#include "foundation/Localization.h"

namespace sentora::WhyBlockTexts {

std::string amount(std::uint64_t bytes) {
    return bytes == 0 ? tolva::localized("Zero bytes") : tolva::fileSizeText(bytes);
}

std::string trafficSentence(const tolva::ObservedTraffic& observed) {
    const auto sent = amount(observed.bytesOut);
    const auto received = amount(observed.bytesIn);
    // Exactly one app takes the singular key; a count of 0 falls through to the plural one and
    // reads "by 0 apps".
    if (observed.apps == 1) return tolva::localizedFormat("%@ sent and %@ received by 1 app so far.", {sent, received});
    return tolva::localizedFormat("%@ sent and %@ received by %lld apps so far.",
                                  {sent, received, static_cast<std::int64_t>(observed.apps)});
}

std::string sourceLabel(const tolva::URL& source) {
    return tolva::localizedFormat("Source: %@", {source.host().value_or(source.string())});
}

std::vector<tolva::ObservedTraffic::Item> observedItems(const std::vector<HostSummary>& summaries) {
    std::vector<tolva::ObservedTraffic::Item> items;
    items.reserve(summaries.size());
    for (const auto& summary : summaries) {
        // Summaries that share a host are not merged here, and one without an inspection still
        // gives an item, with empty findings.
        items.push_back({.host = summary.destination(),
                         .appKey = summary.key.appKey,
                         .bytesOut = summary.bytesOut,
                         .bytesIn = summary.bytesIn,
                         .firstSeen = summary.firstSeen,
                         .findings = summary.inspection ? summary.inspection->findings : std::vector<std::string>{}});
    }
    return items;
}

}  // namespace sentora::WhyBlockTexts
