#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/HabitMemory.h"
#include "assistant/MemoryCollections.h"

namespace tolva {
class ThreadSerialQueue;
}

namespace sentora {

class GuiQueue;
class Scheduler;

// The assistant's memory in the database's vector collections: decisions, the built-in
// knowledge, hosts seen and preferences, each embedded as text. All its work runs on one thread
// of its own, one operation at a time in the order they were asked; answers come back through
// the GUI queue.
class StoredHabitMemory final : public HabitMemory {
public:
    // The longest a flow's decision waits for similar decisions, in seconds: while the memory is
    // still opening or indexing, the autopilot decides without them.
    static constexpr double similarWait = 0.2;
    StoredHabitMemory(MemoryCollections::Configuration configuration, Scheduler& scheduler,
                      std::shared_ptr<GuiQueue> gui);
    // Waits for the operation running, drops those still waiting.
    ~StoredHabitMemory() override;

    // HabitMemory
    void open(bool allowDownloads, std::function<void()> done) override;
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override;
    void indexHost(std::string host, std::optional<std::string> owner, std::string category) override;
    void searchHosts(std::string query, std::size_t limit, float minimumSimilarity,
                     std::function<void(std::set<std::string>)> done) override;
    void clearHosts() override;
    void searchKnowledge(std::string query, std::size_t limit, float minimumSimilarity,
                         std::function<void(std::vector<std::string>)> done) override;
    void rememberPreference(tolva::Preference preference) override;
    void forgetPreference(tolva::UUID id) override;
    void similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                          std::function<void(std::vector<tolva::HabitNeighbour>)> done) override;
    void remember(tolva::DecisionRecord record, std::function<void()> done) override;
    void forgetAll(std::function<void()> done) override;
    void stats(std::function<void(Stats)> done) override;

private:
    // Runs `work` with the collections on the memory's thread and hands its result to `done` on
    // the GUI thread.
    template <class Work, class Done>
    void run(Work work, Done done);

    std::shared_ptr<MemoryCollections> collections_;  // touched only on the memory's thread
    Scheduler& scheduler_;
    std::shared_ptr<GuiQueue> gui_;
    std::unique_ptr<tolva::ThreadSerialQueue> queue_;
};

}  // namespace sentora
