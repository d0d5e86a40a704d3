#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "connections/HostKey.h"
#include "foundation/Calendar.h"
#include "intel/AppVulns.h"
#include "intel/Finding.h"
#include "intel/ThreatData.h"
#include "risk/AppHostStats.h"
#include "risk/ConnectionContext.h"
#include "risk/RiskReport.h"

namespace sentora {

// Host name → the Safe Browsing threat types reported for it.
using SafeBrowsingAnswers = std::unordered_map<std::string, std::vector<std::string>>;

// What the threat intelligence knows that judgements are made from; the service owns it and
// tells the judge whenever a part changes.
struct JudgeInputs {
    std::shared_ptr<const ThreatData> data = std::make_shared<const ThreatData>();
    SafeBrowsingAnswers safeBrowsing;
    std::map<std::string, AppVulns> vulnerabilities;  // by app key
};

// Judges destinations: a memoised assessment per name and address, the risk report of an app
// and destination (kept until its summary, its app's statistics or the inputs change) and the
// findings of a whole host table. GUI thread only.
class DestinationJudge {
public:
    // Assessments kept; one more empties the memo first.
    static constexpr std::size_t assessmentLimit = 20'000;
    // Findings kept, and how long a list stays good while the table keeps its size.
    static constexpr std::size_t findingsLimit = 200;
    static constexpr double findingsReuse = 3;

    // What a report is made from, besides the summary itself.
    struct Table {
        std::span<const HostSummary> hosts;
        std::uint64_t revision = 0;
        std::optional<tolva::Date> clipboardChange;
    };

    DestinationJudge(const JudgeInputs& inputs, tolva::Calendar calendar)
        : inputs_(inputs), calendar_(std::move(calendar)) {}

    // The inputs changed: nothing judged so far holds.
    void forget();

    tolva::ThreatAssessment assess(const std::optional<std::string>& name, const std::string& address);
    // Kept while nothing it is made from changed when `host` is a row of the table; made afresh
    // for a copy.
    tolva::RiskReport riskReport(const HostSummary& host, const Table& table);
    // The flagged destinations, riskiest first (equal scores by key), at most `limit` of the
    // first `findingsLimit`. `uptime` dates the list.
    std::vector<Finding> findings(std::size_t limit, const Table& table, double uptime);

    tolva::ConnectionContext context(const HostSummary& host, const tolva::ThreatAssessment& assessment,
                                     const tolva::AppHostStats* stats,
                                     std::optional<tolva::Date> clipboardChange) const;

    std::size_t assessmentCount() const { return assessments_.size(); }

private:
    struct StatsEntry {
        tolva::AppHostStats stats;
        std::uint64_t version = 0;  // moves when the app's statistics change
    };
    struct CachedReport {
        HostKey key;
        std::uint64_t summaryRevision = 0;
        std::uint64_t statsVersion = 0;
        std::uint64_t generation = 0;
        std::optional<tolva::Date> clipboardChange;
        // What the report was made from: an equal context keeps it.
        tolva::ConnectionContext context;
        tolva::RiskReport report;
    };
    struct CachedFindings {
        double at = 0;
        std::size_t hostCount = 0;
        std::uint64_t revision = 0;
        std::uint64_t generation = 0;
        std::vector<Finding> value;
    };

    void refreshStats(const Table& table);
    const StatsEntry* statsOf(const std::string& appKey) const;
    // The report of a row of the table, kept by its position (rows keep theirs while they live).
    const tolva::RiskReport& cachedReport(std::size_t row, const Table& table);
    tolva::ConnectionContext contextOf(const HostSummary& host, const Table& table);

    const JudgeInputs& inputs_;
    tolva::Calendar calendar_;
    std::uint64_t generation_ = 1;
    std::unordered_map<std::string, tolva::ThreatAssessment> assessments_;
    std::unordered_map<std::string, StatsEntry> stats_;
    std::optional<std::uint64_t> statsRevision_;
    std::uint64_t statsVersions_ = 0;
    std::vector<CachedReport> reports_;
    std::optional<CachedFindings> findings_;
};

}  // namespace sentora
