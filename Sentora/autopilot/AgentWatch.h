#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agents/AgentBaseline.h"
#include "agents/AgentFlag.h"
#include "agents/AgentProcessResolver.h"
#include "agents/KnownAgent.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "rules/Rule.h"
#include "scheduling/Scheduler.h"

namespace tolva {
struct FlowEvent;
}

namespace sentora {

class AIEngine;
class Debouncer;
class RuleStore;

// Watches AI coding agents on the network. For three days from an agent's first connection it
// learns where the agent goes and how much it uploads in an hour; after that it flags a
// destination the agent never used and an hour of upload far above its busiest. It keeps the
// learned baselines in the database and hands each agent's known destinations to the filter,
// whose Agent mode lets the agent reach only those; a connection that mode blocked becomes a
// flag too. The assistant explains each flag in a sentence; the user approves or blocks it.
// GUI thread only.
class AgentWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the agent watch: model.agentWatch")

public:
    // What it works with; the engine outlives it, the store may go first.
    struct Services {
        RuleStore* rules = nullptr;
        AIEngine* ai = nullptr;
    };

    static constexpr std::size_t flagLimit = 100;
    // The baselines are written this long after their last change, never later than the longest
    // wait; the filter hears of a change at most once in the push interval.
    static constexpr double saveDelay = 2;
    static constexpr double saveLongestWait = 30;
    static constexpr double pushInterval = 10;
    // A flow's last byte count is forgotten at its close, or when it has not been seen this long.
    static constexpr double flowByteLifetime = 3600;
    static constexpr std::string_view baselinesKey = "agentBaselines";

    // Loads the stored baselines and tells the filter the lists that follow from them.
    AgentWatch(Services services, Scheduler& scheduler,
               tolva::AgentProcessResolver::Lookups lookups = tolva::AgentProcessResolver::systemLookups(),
               QObject* parent = nullptr);
    ~AgentWatch() override;

    // ---- Observable state ----
    // Newest first.
    const std::vector<tolva::AgentFlag>& flags() const { return flags_; }
    const std::unordered_map<tolva::UUID, std::string>& explanations() const { return explanations_; }
    // Every agent seen connecting or blocked since start, by id.
    const std::map<std::string, tolva::KnownAgent>& detectedAgents() const { return detectedAgents_; }
    // The share of its learning period an agent had behind it at its last connection, 0 to 1.
    const std::map<std::string, double>& learningProgress() const { return learningProgress_; }
    const tolva::AgentBaselines& baselines() const { return baselines_; }
    // The last rule a block could not store, as a sentence for the user; empty when none.
    const std::string& status() const { return status_; }

    // One batch of the filter's events, in arrival order (virtual so the model's tests can watch).
    virtual void observe(std::span<const tolva::FlowEvent> events);
    // Open flows whose bytes sent are counted: agents' flows only.
    std::size_t flowsFollowed() const { return flowBytes_.size(); }
    // Asks the assistant, when it is ready, to describe the flag; the answer may come later.
    void explain(const tolva::AgentFlag& flag);
    // The destination is fine: the agent may reach it from now on, also in the Agent mode.
    void approve(const tolva::AgentFlag& flag);
    // Denies the destination to every app. The flag goes once the rule is stored; it stays, with a
    // status sentence, when the rule could not be.
    void block(const tolva::AgentFlag& flag, RuleStore& rules);

    // The rule that blocks a flag's destination: its address, or its whole website.
    static tolva::Rule blockingRule(const tolva::AgentFlag& flag, tolva::Date now);

Q_SIGNALS:
    void flagsChanged();
    void explanationsChanged();
    void detectedAgentsChanged();
    void learningProgressChanged();
    void baselinesChanged();
    void statusChanged();

private:
    struct FlowCount {
        std::uint64_t bytesOut = 0;
        tolva::Date lastSeen;
    };

    // Whether a baseline learned from it.
    bool observeOne(const tolva::FlowEvent& event, tolva::Date now);
    void recordBlocked(const tolva::FlowEvent& event, tolva::Date now);
    std::int64_t byteDelta(const tolva::FlowEvent& event, tolva::Date now);
    void forgetStaleFlows(tolva::Date now);
    void addFlag(tolva::AgentFlag flag);
    void detect(const tolva::KnownAgent& agent);
    // A baseline was added or changed in place: tell the views, then save and push later.
    void baselineChanged();
    void removeFlags(const std::function<bool(const tolva::AgentFlag&)>& matches);
    void forgetExplanation(const tolva::UUID& flagID);
    void setStatus(std::string status);
    void loadBaselines();
    void save();
    void schedulePush();
    void pushBaselines();

    QPointer<RuleStore> rules_;
    AIEngine* ai_;
    Scheduler& scheduler_;
    tolva::AgentProcessResolver resolver_;

    std::vector<tolva::AgentFlag> flags_;
    std::unordered_map<tolva::UUID, std::string> explanations_;
    std::map<std::string, tolva::KnownAgent> detectedAgents_;
    std::map<std::string, double> learningProgress_;
    tolva::AgentBaselines baselines_;
    std::string status_;
    std::unordered_map<tolva::UUID, FlowCount> flowBytes_;
    tolva::Date lastFlowPurge_;
    // The stored baselines could not be read: neither they nor the filter's lists are replaced.
    bool keepStoredBaselines_ = false;
    std::unique_ptr<Debouncer> saver_;
    ScheduledTask pushTask_;
};

}  // namespace sentora
