/*
 * Works out the country card's contents from the tallies it is given: row count, header, surge
 * texts, the destinations a block would cover and the focus to keep. The functions share no state
 * and change nothing; the caller passes the surge's start as ready text and carries out any block
 * itself.
 */
#include "worldmap/CountryCounter.h"

#include <algorithm>

#include "connections/ConnectionStore.h"
#include "foundation/ByteCount.h"
#include "naming/ConnectionFilter.h"

namespace sentora::CountryCounter {

std::size_t visibleRows(std::span<const CountryTally> tallies, bool expanded) {
    const auto surging = static_cast<std::size_t>(
        std::count_if(tallies.begin(), tallies.end(), [](const CountryTally& t) { return t.surge.has_value(); }));
    // With 14 tallies, 7 of them surging, the collapsed card shows max(5, 7) = 7 rows; with 3
    // tallies it shows 3. This is a count, not a choice of rows, so the surging tallies have to
    // come first in the list to be the ones shown.
    return std::min(tallies.size(), std::max(expanded ? expandedRows : collapsedRows, surging));
}

QString countText(std::size_t tallies) {
    if (tallies == 0) return {};
    if (tallies == 1) return QObject::tr("1 country");
    return QObject::tr("%1 countries").arg(tallies);
}

QString surgeRate(const tolva::UploadSurge& surge) {
    // The surge's bytes span ten seconds: 25 million bytes make 2.5 million a second.
    return QStringLiteral("\u2191 ") + QString::fromStdString(tolva::transferRateText(surge.recentBytes / 10));
}

std::optional<Banner> banner(std::span<const CountryTally> tallies, const QString& since) {
    const auto first = std::find_if(tallies.begin(), tallies.end(), [](const CountryTally& t) { return t.surge; });
    if (first == tallies.end()) return std::nullopt;
    // Starts after the tally named in the title. Surges at positions 0, 2 and 3 leave two others,
    // so the detail ends in "and 2 more".
    const auto others = std::count_if(first + 1, tallies.end(), [](const CountryTally& t) { return t.surge; });
    const QString name = QString::fromStdString(first->name);
    return Banner{QObject::tr("Unusual upload to %1").arg(name),
                  others == 0 ? QObject::tr("Since %1 \u00B7 far more than usual").arg(since)
                              : QObject::tr("Since %1 \u00B7 and %2 more").arg(since).arg(others)};
}

std::optional<QString> surgeSentence(const CountryTally& tally, const QString& since) {
    if (!tally.surge) return std::nullopt;
    // A single arg call with all three values replaces the markers in one pass, so a "%" in a
    // country's name is not taken for a marker.
    return QObject::tr("Sending %1/s to %2 since %3, far more than usual.")
        .arg(QString::fromStdString(tolva::fileSizeText(tally.surge->recentBytes / 10)),
             QString::fromStdString(tally.name), since);
}

std::vector<HostSummary> blockTargets(const CountryTally& tally, const ConnectionStore& store) {
    std::vector<HostSummary> targets;
    for (const HostSummary* host : store.filteredHosts()) {
        // A host without a known location belongs to no country and is left out.
        if (!host->geo || host->geo->country != tally.code || tolva::ConnectionFilter::isDNSPort(host->port)) continue;
        if (host->verdict == tolva::Action::deny) continue;
        // Copied, so the list doesn't depend on the store's own entries afterwards.
        targets.push_back(*host);
    }
    return targets;
}

QString blockQuestion(std::size_t targets, const QString& country) {
    return QObject::tr("Block the %1 destinations seen in %2?").arg(targets).arg(country);
}

std::optional<std::string> keptFocus(const std::optional<std::string>& focused, std::span<const CountryTally> tallies) {
    if (!focused) return std::nullopt;
    // Compared by code, not by name or position, so the focus survives a reordering of the
    // tallies.
    const bool present =
        std::any_of(tallies.begin(), tallies.end(), [&](const CountryTally& t) { return t.code == *focused; });
    return present ? focused : std::nullopt;
}

}  // namespace sentora::CountryCounter
