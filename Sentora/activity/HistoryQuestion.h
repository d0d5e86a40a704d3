#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "connections/HostSummary.h"
#include "history/HistorySearch.h"

namespace tolva {
class Calendar;
class TolvaDatabase;
}  // namespace tolva

namespace sentora {

// A plain-language question about the last days of stored traffic, answered over the samples
// the database keeps, and the texts of its answer card.
namespace HistoryQuestion {

// The apps a question may name: the app of every summary, once each, in the order first met.
std::vector<tolva::HistorySearch::KnownApp> knownApps(std::span<const HostSummary> hosts);

// Reads the question and answers it. Without a database, or when reading fails, the answer is
// built from no samples.
tolva::HistoryAnswer answer(std::string_view question, tolva::Date now, const tolva::Calendar& calendar,
                            std::span<const HostSummary> hosts, tolva::TolvaDatabase* database);

// A byte count as the card shows it; zero, or a count below it, reads "Zero bytes".
std::string byteText(std::int64_t bytes);

// "3 apps match: 1.2 MB sent, 40 kB received." (or the one-app and no-app forms).
std::string summaryText(const tolva::HistoryAnswer& answer);

// The most apps the card lists.
inline constexpr std::size_t shownApps = 8;

struct AppLine {
    std::string name;  // the app's name while a summary of it is live, else its key
    bool known = false;
    std::string hosts;  // joined with ", "
    std::string sent;
    std::string received;
    friend bool operator==(const AppLine&, const AppLine&) = default;
};

// The card's rows: the first `shownApps` apps of the answer, in order.
std::vector<AppLine> appLines(const tolva::HistoryAnswer& answer, std::span<const HostSummary> hosts);

}  // namespace HistoryQuestion

}  // namespace sentora
