/*
 * Answers a typed question about stored traffic and words the result. The live summaries supply
 * the app names the parser may recognise, the parsed query sets the time range read from the
 * database, and the samples found there become the answer. The summary sentence and the app rows
 * are both built from that answer, with the live summaries used once more to replace app keys by
 * names.
 */
#include "activity/HistoryQuestion.h"

#include <algorithm>
#include <unordered_set>

#include "database/TolvaDatabase.h"
#include "foundation/ByteCount.h"
#include "foundation/Calendar.h"
#include "foundation/Localization.h"

namespace sentora::HistoryQuestion {

std::vector<tolva::HistorySearch::KnownApp> knownApps(std::span<const HostSummary> hosts) {
    std::vector<tolva::HistorySearch::KnownApp> apps;
    // The set holds views into the summaries' own key strings, which outlive it, so no key is
    // copied just to detect duplicates.
    std::unordered_set<std::string_view> seen;
    for (const HostSummary& summary : hosts) {
        if (seen.insert(summary.key.appKey).second) apps.push_back({summary.key.appKey, summary.app->displayName()});
    }
    return apps;
}

tolva::HistoryAnswer answer(std::string_view question, tolva::Date now, const tolva::Calendar& calendar,
                            std::span<const HostSummary> hosts, tolva::TolvaDatabase* database) {
    const auto query = tolva::HistorySearch::parse(question, now, calendar, knownApps(hosts));
    std::vector<tolva::HostTrafficSample> samples;
    if (database) {
        // A failed read leaves the samples empty, so the caller gets an answer without matches and
        // cannot tell the two apart.
        if (auto read = database->hostTraffic(query.from, query.to)) samples = std::move(*read);
    }
    return tolva::HistorySearch::answer(query, samples, calendar, std::nullopt);
}

std::string byteText(std::int64_t bytes) {
    // No traffic reads as a word, never as a bare 0.
    if (bytes <= 0) return tolva::localized("Zero bytes");
    return tolva::fileSizeText(static_cast<std::uint64_t>(bytes));
}

std::string summaryText(const tolva::HistoryAnswer& answer) {
    // Counts every matching app, not just the listed ones: with ten matches the sentence says 10
    // while the card shows eight rows.
    const std::size_t count = answer.apps.size();
    if (count == 0) return tolva::localized("Nothing in the last 7 days matches.");
    const std::string sent = byteText(answer.totalSent);
    const std::string received = byteText(answer.totalReceived);
    if (count == 1) return tolva::localizedFormat("1 app matches: %@ sent, %@ received.", {sent, received});
    return tolva::localizedFormat("%lld apps match: %@ sent, %@ received.", {count, sent, received});
}

std::vector<AppLine> appLines(const tolva::HistoryAnswer& answer, std::span<const HostSummary> hosts) {
    std::vector<AppLine> lines;
    for (std::size_t index = 0; index < std::min(answer.apps.size(), shownApps); ++index) {
        const tolva::HistoryAppRow& row = answer.apps[index];
        // The stored key serves as the name until a live summary is found, so an app with history
        // but no current destination still gets a row.
        AppLine line{.name = row.appKey, .sent = byteText(row.sent), .received = byteText(row.received)};
        const auto live = std::ranges::find(hosts, row.appKey,
                                            [](const HostSummary& s) -> const std::string& { return s.key.appKey; });
        if (live != hosts.end()) {
            line.name = live->app->displayName();
            line.known = true;
        }
        // The separator goes before each host except the first, so none trails at the end.
        for (const std::string& host : row.hosts) line.hosts += (line.hosts.empty() ? "" : ", ") + host;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace sentora::HistoryQuestion
