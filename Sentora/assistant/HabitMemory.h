#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "memory/ConceptHabits.h"
#include "memory/DecisionRecord.h"
#include "memory/Preference.h"

namespace tolva {
struct FlowFeatures;
}

namespace sentora {

// What the assistant remembers: decisions, preferences and the hosts it has seen. Its work runs
// off the GUI thread; every completion comes back on the GUI thread.
class HabitMemory {
public:
    // What the autopilot shows of the remembered decisions.
    struct Stats {
        std::map<tolva::HostConcept, tolva::ConceptHabit> habits;
        std::int64_t records = 0;
    };

    virtual ~HabitMemory() = default;

    // Loads the memory; the embedder may download its assets only when allowed.
    virtual void open(bool allowDownloads, std::function<void()> done) = 0;
    virtual void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) = 0;
    // Remembers a host the first time it is given in this run; later calls for it change nothing.
    virtual void indexHost(std::string host, std::optional<std::string> owner, std::string category) = 0;
    // The remembered hosts whose descriptions are at least `minimumSimilarity` like the query, of
    // the `limit` nearest; none when the memory cannot search.
    virtual void searchHosts(std::string query, std::size_t limit, float minimumSimilarity,
                             std::function<void(std::set<std::string>)> done) = 0;
    // Forgets every remembered host (the connection history was deleted).
    virtual void clearHosts() = 0;
    // The ids of the built-in knowledge entries at least `minimumSimilarity` like the query, of
    // the `limit` nearest, nearest first; none before the knowledge is indexed.
    virtual void searchKnowledge(std::string query, std::size_t limit, float minimumSimilarity,
                                 std::function<void(std::vector<std::string>)> done) = 0;
    // Keeps a preference the user told the assistant, for later runs.
    virtual void rememberPreference(tolva::Preference preference) = 0;
    // Forgets what the memory searches a preference by; a failure is not reported.
    virtual void forgetPreference(tolva::UUID id) = 0;

    // At most `limit` remembered decisions most like the flow, with their similarity, nearest
    // first; none when the memory cannot search, or cannot within a short wait.
    virtual void similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                                  std::function<void(std::vector<tolva::HabitNeighbour>)> done) = 0;
    // Keeps a decision (the newest ones only) and works out the habits again; `done` runs after.
    virtual void remember(tolva::DecisionRecord record, std::function<void()> done) = 0;
    // Forgets every remembered decision and habit.
    virtual void forgetAll(std::function<void()> done) = 0;
    virtual void stats(std::function<void(Stats)> done) = 0;
};

}  // namespace sentora
