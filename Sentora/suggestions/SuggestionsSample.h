#pragma once

#include <set>
#include <string>
#include <vector>

#include "assistant/HabitMemory.h"

namespace sentora {

class AgentWatch;
class Autopilot;
class ConnectionStore;
class ManualScheduler;
class RuleStore;

// A decision memory in this process's memory: every remembered decision of the same website as a
// flow counts as a close neighbour. It lets a still picture show the autopilot following habits.
class SampleHabitMemory final : public HabitMemory {
public:
    // HabitMemory
    void open(bool, std::function<void()> done) override { done(); }
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override { done({}); }
    void indexHost(std::string, std::optional<std::string>, std::string) override {}
    void searchHosts(std::string, std::size_t, float, std::function<void(std::set<std::string>)> done) override {
        done({});
    }
    void clearHosts() override {}
    void searchKnowledge(std::string, std::size_t, float, std::function<void(std::vector<std::string>)> done) override {
        done({});
    }
    void rememberPreference(tolva::Preference) override {}
    void forgetPreference(tolva::UUID) override {}
    void similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                          std::function<void(std::vector<tolva::HabitNeighbour>)> done) override;
    void remember(tolva::DecisionRecord record, std::function<void()> done) override;
    void forgetAll(std::function<void()> done) override;
    void stats(std::function<void(Stats)> done) override;

private:
    std::vector<tolva::DecisionRecord> records_;
};

// The Suggestions page's sample: destinations no rule decided (an unverified app, tracking, a
// known company, a newcomer), the autopilot on with a few answers of its own and the habits they
// follow, and two AI agents, one past its learning period with flags. Moves `clock` on by the
// agents' learning period.
void fillSuggestionsSample(ConnectionStore& connections, RuleStore& rules, Autopilot& autopilot, AgentWatch& agents,
                           ManualScheduler& clock);

}  // namespace sentora
