/*
 * Folds inspection notes into one digest: the first sni found stays, while the other fields gather
 * distinct values in order of arrival.
 */
#include "inspection/InspectionDigest.h"

#include <algorithm>

namespace tolva {
namespace {

// A full list keeps its earliest entries and ignores later ones.
void offer(std::vector<std::string>& list, const std::optional<std::string>& value) {
    if (!value || value->empty() || list.size() >= InspectionDigest::maxEntries) return;
    if (std::ranges::find(list, *value) == list.end()) list.push_back(*value);
}

}  // namespace

void InspectionDigest::add(const InspectionNote& note) {
    if (!sni) sni = note.sni;
    offer(fingerprints, note.tlsFingerprint);
    offer(protocols, note.alpn);
    offer(userAgents, note.userAgent);
    offer(blockedReasons, note.blockedReason);
    for (const auto& finding : note.findings) offer(findings, finding);
}

}  // namespace tolva
