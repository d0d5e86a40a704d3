/*
 * Folds per-app traffic records into one total for a destination. The subject and each item's host
 * pass through the same key function, so two hosts belong together exactly when their keys are
 * equal. Nothing is cached: a call of collect derives the key of each item again.
 */
#include "knowledge/ObservedTraffic.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Saturating.h"
#include "hosts/DomainName.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "knowledge/KnowledgeBase.h"
#include "net/IPAddress.h"

namespace tolva {

std::string ObservedTraffic::subjectKey(std::string_view host) {
    std::string normalized = HostInput::normalizedHost(host);
    for (const KnowledgeEntry& vendor : KnowledgeBase::vendors()) {
        for (const std::string& domain : vendor.domains) {
            if (HostSuffixes::includes(normalized, domain)) return domain;
        }
    }
    // An address has no registrable domain, so it is its own key and is tested before the domain
    // step.
    if (IPAddress::parse(normalized)) return normalized;
    return DomainName::registrable(normalized);
}

std::optional<ObservedTraffic> ObservedTraffic::collect(const std::vector<Item>& items, std::string_view subject) {
    const std::string key = subjectKey(subject);
    ObservedTraffic record;
    // Views into items, which outlives this set; an app found in several matching items counts
    // once.
    std::unordered_set<std::string_view> apps;
    for (const Item& item : items) {
        if (subjectKey(item.host) != key) continue;
        record.bytesOut = saturatingAdd(record.bytesOut, item.bytesOut);
        record.bytesIn = saturatingAdd(record.bytesIn, item.bytesIn);
        apps.insert(item.appKey);
        if (!record.since || item.firstSeen < *record.since) record.since = item.firstSeen;
        for (const std::string& finding : item.findings) {
            if (record.findings.size() < maximumFindings &&
                std::ranges::find(record.findings, finding) == record.findings.end()) {
                record.findings.push_back(finding);
            }
        }
    }
    // The first matching item sets since, so it doubles as the sign that anything matched.
    if (!record.since) return std::nullopt;
    record.apps = static_cast<int>(apps.size());
    return record;
}

}  // namespace tolva
