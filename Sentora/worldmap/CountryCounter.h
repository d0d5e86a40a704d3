#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "globe/CountryTally.h"

namespace tolva {
class Locale;
}

namespace sentora {

class ConnectionStore;
struct HostSummary;

// What the country counter card shows and does, apart from how it looks: which rows show, its
// header, its surge banner and what blocking a country covers.
namespace CountryCounter {

inline constexpr std::size_t collapsedRows = 5;
inline constexpr std::size_t expandedRows = 12;

// How many of the tallies show: up to 5 (12 expanded), and every surging country in any case.
std::size_t visibleRows(std::span<const CountryTally> tallies, bool expanded);
// "1 country", "7 countries"; empty with none.
QString countText(std::size_t tallies);
// The banner's two lines for the first surging tally ("Unusual upload to Ireland", "Since 14:02
// · far more than usual" or "… · and 2 more"); none without a surge.
struct Banner {
    QString title;
    QString detail;
};
std::optional<Banner> banner(std::span<const CountryTally> tallies, const QString& since);
// "↑ 2.5 MB/s": the surge's bytes over its ten seconds, a second's worth.
QString surgeRate(const tolva::UploadSurge& surge);
// "Sending 2.5 MB/s to Ireland since 14:02, far more than usual."; none without a surge.
std::optional<QString> surgeSentence(const CountryTally& tally, const QString& since);

// The destinations a country block covers: those the store shows now in the country, without
// name look-ups and without those already denied.
std::vector<HostSummary> blockTargets(const CountryTally& tally, const ConnectionStore& store);
// "Block the 3 destinations seen in Ireland?"
QString blockQuestion(std::size_t targets, const QString& country);

// The focused country when the tallies are `tallies`: cleared once its country is gone.
std::optional<std::string> keptFocus(const std::optional<std::string>& focused, std::span<const CountryTally> tallies);

}  // namespace CountryCounter

}  // namespace sentora
