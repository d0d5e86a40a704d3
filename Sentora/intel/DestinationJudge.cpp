/*
 * Scores destinations in three steps: a threat assessment of name and address, a context that adds
 * network, app, traffic and timing facts, and the risk correlator's report on that context.
 * Assessments, reports and the findings list are cached, and a generation counter raised by forget
 * ties them to the inputs. The contexts read per-app statistics built from the whole table, so
 * riskReport and findings both refresh those before they judge a row.
 */
#include "intel/DestinationJudge.h"

#include <algorithm>

#include "hosts/HostInput.h"
#include "risk/NetworkKind.h"
#include "risk/RiskCorrelator.h"
#include "shields/BrandCatalog.h"

namespace sentora {
namespace {

// In seconds after the clipboard change, the end included: a destination first seen 3 s later
// still counts, one seen 3.1 s later or before the change does not.
constexpr double clipboardWindow = 3;

std::optional<std::string> countryOf(const HostSummary& host) { return host.geo ? host.geo->country : std::nullopt; }

}  // namespace

void DestinationJudge::forget() {
    // Raising the generation outdates the cached reports without touching them. The findings list
    // has to be dropped as well, since its reuse by age does not look at the generation.
    ++generation_;
    assessments_.clear();
    findings_.reset();
}

tolva::ThreatAssessment DestinationJudge::assess(const std::optional<std::string>& name, const std::string& address) {
    std::string key = name.value_or("");
    key += '|';
    key += address;
    if (const auto found = assessments_.find(key); found != assessments_.end()) return found->second;

    const bool knownBrand = name && tolva::BrandCatalog::brandForHost(*name).has_value();
    const auto& index = inputs_.data->index;
    auto assessment = tolva::ThreatAssessment::combine(name, address, index, tolva::ThreatFeed::builtIn(), knownBrand);
    // What Safe Browsing adds is memoised with the rest, so a new answer reaches an already judged
    // pair only once the memo is emptied.
    if (name) {
        const auto reported = inputs_.safeBrowsing.find(tolva::HostInput::normalizedHost(*name));
        if (reported != inputs_.safeBrowsing.end()) {
            assessment = tolva::ThreatAssessment::withSafeBrowsing(assessment, reported->second);
        }
    }
    if (assessments_.size() > assessmentLimit) assessments_.clear();
    assessments_.emplace(std::move(key), assessment);
    return assessment;
}

tolva::ConnectionContext DestinationJudge::context(const HostSummary& host, const tolva::ThreatAssessment& assessment,
                                                   const tolva::AppHostStats* stats,
                                                   std::optional<tolva::Date> clipboardChange) const {
    const auto& data = *inputs_.data;
    const bool torExit = data.torExits && data.torExits->contains(host.ip);
    const auto vulns = inputs_.vulnerabilities.find(host.key.appKey);
    const bool newForApp = stats && stats->isNewDestination(host.firstSeen);
    const bool afterClipboard = newForApp && clipboardChange && host.firstSeen >= *clipboardChange &&
                                host.firstSeen.secondsSince(*clipboardChange) <= clipboardWindow;
    return {
        .assessment = assessment,
        .network = tolva::classifyNetwork(host.geo ? host.geo->asnOrg : std::nullopt, torExit),
        .openProxy = data.openProxies && data.openProxies->contains(host.ip),
        .hasDNSName = host.host.has_value() || host.resolvedHost.has_value(),
        .knownBrand = host.name() && tolva::BrandCatalog::brandForHost(*host.name()).has_value(),
        .appSigned = host.app->signingID.has_value(),
        .appPlatform = host.app->isPlatformBinary,
        .appSignatureInvalid = host.app->signatureInvalid,
        .appHasKnownExploitedCVE = vulns != inputs_.vulnerabilities.end() && vulns->second.exploitedCount() > 0,
        .port = host.port,
        .proto = host.proto,
        .bytesOut = host.bytesOut,
        .bytesIn = host.bytesIn,
        .newForApp = newForApp,
        .unusualCountryForApp = stats && stats->isUnusualCountry(countryOf(host)),
        .hour = calendar_.components(host.lastSeen).hour,
        .recentClipboardChange = afterClipboard,
    };
}

void DestinationJudge::refreshStats(const Table& table) {
    if (statsRevision_ == table.revision) return;
    statsRevision_ = table.revision;
    std::vector<tolva::AppHostStats::Row> rows;
    rows.reserve(table.hosts.size());
    for (const auto& host : table.hosts) rows.push_back({host.key.appKey, countryOf(host), host.firstSeen});
    auto fresh = tolva::AppHostStats::build(rows);
    std::unordered_map<std::string, StatsEntry> next;
    next.reserve(fresh.size());
    for (auto& [app, stats] : fresh) {
        const auto old = stats_.find(app);
        // An app keeps its version while its statistics compare equal, so a change in one app
        // leaves the cached reports of the others current. The comparison must come before stats
        // is moved from. Versions start at 1, leaving 0 to mean no statistics.
        const bool same = old != stats_.end() && old->second.stats == stats;
        const auto version = same ? old->second.version : ++statsVersions_;
        next.emplace(app, StatsEntry{std::move(stats), version});
    }
    stats_ = std::move(next);
}

// Points into stats_, so the result holds only until refreshStats next swaps the map.
const DestinationJudge::StatsEntry* DestinationJudge::statsOf(const std::string& appKey) const {
    const auto found = stats_.find(appKey);
    return found == stats_.end() ? nullptr : &found->second;
}

tolva::ConnectionContext DestinationJudge::contextOf(const HostSummary& host, const Table& table) {
    const auto* stats = statsOf(host.key.appKey);
    return context(host, assess(host.name(), host.ip), stats ? &stats->stats : nullptr, table.clipboardChange);
}

const tolva::RiskReport& DestinationJudge::cachedReport(std::size_t row, const Table& table) {
    const auto& host = table.hosts[row];
    // Resizing may move the entries, so a reference returned earlier does not outlive a change in
    // the number of hosts.
    if (reports_.size() != table.hosts.size()) reports_.resize(table.hosts.size());
    const auto* stats = statsOf(host.key.appKey);
    const std::uint64_t statsVersion = stats ? stats->version : 0;
    auto& entry = reports_[row];
    // A summary the store never stamped cannot tell whether it changed: judged afresh.
    const bool current = host.revision != 0 && entry.summaryRevision == host.revision &&
                         entry.statsVersion == statsVersion && entry.generation == generation_ &&
                         entry.clipboardChange == table.clipboardChange && entry.key == host.key;
    if (current) return entry.report;
    // Most changes (bytes, times, another destination of the app) leave what the report is made
    // from as it was: the context tells, at a fraction of the scoring's cost.
    auto made = contextOf(host, table);
    // A position can pass to another host, hence the key. The generation is compared too, so after
    // forget a report is scored anew even from an equal context; a fresh entry has generation 0
    // while the counter starts at 1, so it is scored as well.
    if (entry.key != host.key || entry.generation != generation_ || !(made == entry.context)) {
        entry.report = tolva::RiskCorrelator::assess(made);
        entry.context = std::move(made);
    }
    // Stamped even when the old report stayed, so that the quick check above can succeed next
    // time.
    entry.key = host.key;
    entry.summaryRevision = host.revision;
    entry.statsVersion = statsVersion;
    entry.generation = generation_;
    entry.clipboardChange = table.clipboardChange;
    return entry.report;
}

tolva::RiskReport DestinationJudge::riskReport(const HostSummary& host, const Table& table) {
    refreshStats(table);
    // The address tells whether host is a row of the table itself, and its distance from the first
    // element is the row number the cache goes by.
    const auto* first = table.hosts.data();
    if (!table.hosts.empty() && &host >= first && &host < first + table.hosts.size()) {
        return cachedReport(static_cast<std::size_t>(&host - first), table);
    }
    return tolva::RiskCorrelator::assess(contextOf(host, table));
}

std::vector<Finding> DestinationJudge::findings(std::size_t limit, const Table& table, double uptime) {
    // Either reason suffices. A list made at uptime 100 for 50 hosts is reused at 102 if there are
    // still 50, even under a new revision; at 103 the revision and generation must both match.
    const bool reusable =
        findings_ && ((findings_->hostCount == table.hosts.size() && uptime - findings_->at < findingsReuse) ||
                      (findings_->revision == table.revision && findings_->generation == generation_));
    if (!reusable) {
        refreshStats(table);
        std::vector<std::pair<const HostSummary*, const tolva::RiskReport*>> flagged;
        // The pointers to reports stay valid through the loop: the first call sets the size of
        // reports_ and the later ones find it unchanged.
        for (std::size_t row = 0; row < table.hosts.size(); ++row) {
            const auto& report = cachedReport(row, table);
            if (report.level != tolva::RiskReport::Level::low) flagged.emplace_back(&table.hosts[row], &report);
        }
        const auto riskier = [](const auto& left, const auto& right) {
            if (left.second->score != right.second->score) return left.second->score > right.second->score;
            const auto& a = left.first->key;
            const auto& b = right.first->key;
            return a.appKey != b.appKey ? a.appKey < b.appKey : a.remote < b.remote;
        };
        // Only the part to be kept is sorted: of 500 flagged, the riskiest 200 end up in front, in
        // order.
        const auto kept = std::min(flagged.size(), findingsLimit);
        std::partial_sort(flagged.begin(), flagged.begin() + static_cast<std::ptrdiff_t>(kept), flagged.end(), riskier);
        CachedFindings made{
            .at = uptime, .hostCount = table.hosts.size(), .revision = table.revision, .generation = generation_};
        made.value.reserve(kept);
        for (std::size_t i = 0; i < kept; ++i) made.value.push_back({*flagged[i].first, *flagged[i].second});
        findings_ = std::move(made);
    }
    // The cached list does not depend on limit, so a call for 5 and then one for 50 can share it.
    const auto count = std::min(limit, findings_->value.size());
    return {findings_->value.begin(), findings_->value.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace sentora
