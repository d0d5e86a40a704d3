/*
 * Turns traffic samples into per-app totals for one parsed question. answer() first settles which
 * hosts the topic stands for and returns early when it recognises none. Each sample that passes
 * selected() is then added to its app's accumulator, and the apps with something to show are
 * sorted and totalled. The map keys are views into `samples`, and TopicHosts points into
 * `aboutHosts`, so both must stay alive and unchanged during the call.
 */
#include <algorithm>
#include <unordered_map>

#include "foundation/Saturating.h"
#include "history/HistorySearch.h"
#include "knowledge/KnowledgeBase.h"

namespace tolva::HistorySearch {

namespace {

using Metric = HistoryQuery::Metric;

std::int64_t inDirection(Metric metric, std::int64_t sent, std::int64_t received) {
    switch (metric) {
        case Metric::sent: return sent;
        case Metric::received: return received;
        case Metric::total: break;
    }
    return saturatingAdd(sent, received);
}

// hostWeights counts bytes in the direction asked about, so the hosts named for an app follow the
// query's metric.
struct Accumulator {
    HistoryAppRow row;
    std::unordered_map<std::string_view, std::int64_t> hostWeights;
};

// Which hosts a question's topic stands for. The caller's memory names hosts by similarity to
// the topic; when none of those is among the samples (a word-hashing embedder rarely comes near
// enough), hosts whose name holds one of the topic's words stand in.
class TopicHosts {
public:
    TopicHosts(const HistoryQuery& query, const std::vector<HostTrafficSample>& samples,
               const std::optional<std::unordered_set<std::string>>& aboutHosts) {
        // Without a topic or a remembered set the filter stays off and lets every host through. An
        // empty set is different: it falls back to the topic's words.
        if (!query.about || !aboutHosts) return;
        active_ = true;
        remembered_ = &*aboutHosts;
        // All samples are looked at here, also those outside the period, so a remembered host seen
        // on another day still rules out the fallback to words.
        if (std::ranges::any_of(samples, [&](const auto& s) { return remembered_->contains(s.host); })) return;
        remembered_ = nullptr;
        for (const std::string& word : HostConcepts::tokens(*query.about)) words_.insert(word);
        recognised_ = std::ranges::any_of(samples, [&](const auto& s) { return namesTopic(s.host); });
    }

    // False only for an active topic that neither memory nor words find among the samples.
    bool recognised() const { return !active_ || remembered_ || recognised_; }
    bool selects(const std::string& host) const {
        if (!active_) return true;
        return remembered_ ? remembered_->contains(host) : namesTopic(host);
    }

private:
    bool namesTopic(const std::string& host) const {
        return std::ranges::any_of(HostConcepts::tokens(host),
                                   [&](const std::string& t) { return words_.contains(t); });
    }

    bool active_ = false;
    const std::unordered_set<std::string>* remembered_ = nullptr;
    std::unordered_set<std::string> words_;
    bool recognised_ = false;
};

// The host's own name is tried first; the knowledge base is asked only when that shares no wanted
// concept. One shared concept is enough.
bool sharesConcept(const HostConceptSet& wanted, const std::string& host) {
    const HostConceptSet byName = HostConcepts::concepts(host);
    if (std::ranges::any_of(HostConceptSet::byRawName,
                            [&](HostConcept c) { return wanted.contains(c) && byName.contains(c); })) {
        return true;
    }
    const HostConceptSet byVendor = KnowledgeBase::vendorConcepts(host);
    return std::ranges::any_of(HostConceptSet::byRawName,
                               [&](HostConcept c) { return wanted.contains(c) && byVendor.contains(c); });
}

bool selected(const HistoryQuery& query, const HostTrafficSample& sample, const Calendar& calendar,
              const TopicHosts& topic) {
    // The period is half-open: a sample dated exactly `to` is left out, so adjoining periods don't
    // both count it. In the checks below, an empty set or list in the query means no restriction.
    if (sample.date < query.from || !(sample.date < query.to)) return false;
    if (query.hours && !query.hours->isActive(sample.date, calendar)) return false;
    if (!query.countries.empty() && !query.countries.contains(sample.country.value_or(""))) return false;
    if (!query.apps.empty() && std::ranges::find(query.apps, sample.appKey) == query.apps.end()) return false;
    if (query.blockedOnly && sample.blocked == 0) return false;
    if (!query.concepts.empty() && !sharesConcept(query.concepts, sample.host)) return false;
    return topic.selects(sample.host);
}

std::vector<std::string> busiestHosts(const Accumulator& accumulator) {
    std::vector<std::pair<std::string_view, std::int64_t>> hosts(accumulator.hostWeights.begin(),
                                                                 accumulator.hostWeights.end());
    // Equal weights go by name, since the order of an unordered map isn't fixed and the three
    // chosen could otherwise vary.
    const auto busier = [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    const auto end = hosts.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, hosts.size()));
    std::ranges::partial_sort(hosts, end, busier);
    std::vector<std::string> names;
    for (auto it = hosts.begin(); it != end; ++it) names.emplace_back(it->first);
    return names;
}

}  // namespace

HistoryAnswer answer(const HistoryQuery& query, const std::vector<HostTrafficSample>& samples, const Calendar& calendar,
                     const std::optional<std::unordered_set<std::string>>& aboutHosts) {
    const TopicHosts topic(query, samples, aboutHosts);
    if (!topic.recognised()) return HistoryAnswer{.topicUnrecognised = true};

    std::unordered_map<std::string_view, Accumulator> byApp;
    for (const HostTrafficSample& sample : samples) {
        if (!selected(query, sample, calendar, topic)) continue;
        auto [it, created] = byApp.try_emplace(sample.appKey);
        HistoryAppRow& row = it->second.row;
        // The first sample's date replaces the default, so that max() below compares only dates of
        // samples.
        if (created) {
            row.appKey = sample.appKey;
            row.lastSeen = sample.date;
        }
        row.sent = saturatingAdd(row.sent, sample.bytesOut);
        row.received = saturatingAdd(row.received, sample.bytesIn);
        row.flows = saturatingAdd(row.flows, sample.flows);
        row.blocked = saturatingAdd(row.blocked, sample.blocked);
        row.lastSeen = std::max(row.lastSeen, sample.date);
        std::int64_t& weight = it->second.hostWeights[sample.host];
        weight = saturatingAdd(weight, inDirection(query.metric, sample.bytesOut, sample.bytesIn));
    }

    HistoryAnswer result;
    for (auto& [key, accumulator] : byApp) {
        HistoryAppRow& row = accumulator.row;
        // An app with nothing in the asked direction is dropped, except in a blocked-only
        // question, where an app may count without having moved a byte.
        if (!query.blockedOnly && inDirection(query.metric, row.sent, row.received) <= 0) continue;
        row.hosts = busiestHosts(accumulator);
        result.apps.push_back(std::move(row));
    }
    // Equal values go by app key, which is unique here, so the order doesn't depend on the map.
    std::ranges::sort(result.apps, [&](const HistoryAppRow& a, const HistoryAppRow& b) {
        const std::int64_t valueA = inDirection(query.metric, a.sent, a.received);
        const std::int64_t valueB = inDirection(query.metric, b.sent, b.received);
        return valueA != valueB ? valueA > valueB : a.appKey < b.appKey;
    });
    // Totals cover the kept rows only: in a question about sent traffic that isn't blocked-only,
    // an app that only received adds nothing to totalReceived either.
    for (const HistoryAppRow& row : result.apps) {
        result.totalSent = saturatingAdd(result.totalSent, row.sent);
        result.totalReceived = saturatingAdd(result.totalReceived, row.received);
    }
    return result;
}

}  // namespace tolva::HistorySearch
