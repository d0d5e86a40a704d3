#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "autopilot/HostConcepts.h"
#include "foundation/Date.h"
#include "rules/RuleSchedule.h"
#include "traffic/HostTrafficSample.h"

namespace tolva {

class Calendar;

// A plain-language question about past traffic: a period, an optional daily window, and
// filters on countries, host concepts, apps, blocked connections and the direction of the data.
struct HistoryQuery {
    enum class Metric { sent, received, total };

    Date from;
    Date to;
    std::optional<RuleSchedule> hours;
    std::set<std::string> countries;
    HostConceptSet concepts;
    std::vector<std::string> apps;
    bool blockedOnly = false;
    Metric metric = Metric::total;
    // The leftover words when no country, concept or app narrowed the question.
    std::optional<std::string> about;

    friend bool operator==(const HistoryQuery&, const HistoryQuery&) = default;
};

struct HistoryAppRow {
    std::string appKey;
    std::int64_t sent = 0;
    std::int64_t received = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;
    std::vector<std::string> hosts;  // at most three, the busiest first
    Date lastSeen;

    friend bool operator==(const HistoryAppRow&, const HistoryAppRow&) = default;
};

struct HistoryAnswer {
    std::vector<HistoryAppRow> apps;
    std::int64_t totalSent = 0;
    std::int64_t totalReceived = 0;
    // The question named a topic that matched no host: nothing to answer rather than "no apps".
    bool topicUnrecognised = false;

    friend bool operator==(const HistoryAnswer&, const HistoryAnswer&) = default;
};

// Reads history questions without a language model and answers them over traffic samples.
namespace HistorySearch {

struct KnownApp {
    std::string key;
    std::string displayName;
};

// The question as a query, at `now` in `calendar` (its zone and first weekday), with the apps
// the caller knows. Never fails: an empty question gives the last seven days.
HistoryQuery parse(std::string_view question, Date now, const Calendar& calendar, const std::vector<KnownApp>& apps);

// Takes the first phrase of the prepared list that occurs in the working text (an unspaced one
// anywhere, any other as whole words), replacing each of its occurrences by a space.
bool takePhrase(std::span<const std::string> phrases, std::string& text);

// One row per matching app, ranked by the question's direction, and the totals. `aboutHosts`
// are the hosts the caller's memory associates with the query's topic, when it has any.
HistoryAnswer answer(const HistoryQuery& query, const std::vector<HostTrafficSample>& samples, const Calendar& calendar,
                     const std::optional<std::unordered_set<std::string>>& aboutHosts);

}  // namespace HistorySearch

}  // namespace tolva
