#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/AutopilotDecision.h"
#include "autopilot/AutopilotModel.h"
#include "autopilot/FlowFeatures.h"
#include "autopilot/NetworkContext.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "identity/AppIdentity.h"
#include "memory/ConceptHabits.h"
#include "memory/DecisionRecord.h"
#include "prompts/PromptAnswer.h"

namespace tolva {
struct FlowEvent;
}

namespace sentora {

class ConnectionStore;
class Debouncer;
class HabitMemory;
class RuleStore;
class Scheduler;

// Answers prompts by itself from what it learnt of the user's answers: the on-device model, the
// remembered decisions most like the flow and the kinds of traffic the user keeps blocking. When
// switched on and sure, it answers, writes a lasting rule for the destination and logs what it
// did so that the user can undo it; otherwise its decision is the prompt's suggestion. It learns
// from every answer the user gives and keeps its model in the database. GUI thread only.
class Autopilot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the autopilot: model.autopilot")

public:
    // What the autopilot makes of a prompted flow: always its decision, and an answer when it is
    // switched on and sure (it has then stored its own rule for it).
    struct Verdict {
        std::optional<tolva::PromptAnswer> answer;
        tolva::AutopilotDecision decision;
    };

    // One automatic answer, as the Suggestions page lists and undoes it.
    struct Entry {
        tolva::UUID id;
        tolva::Date date;
        tolva::AppIdentity app;
        std::string target;  // the host as the flow named it, else its address
        tolva::AutopilotDecision decision;
        std::optional<tolva::UUID> ruleID;  // where its rule was stored; none when it could not be
        tolva::FlowFeatures features;
    };

    // What it works with; any may be gone (the autopilot then does without).
    struct Services {
        RuleStore* rules = nullptr;
        ConnectionStore* connections = nullptr;
        HabitMemory* memory = nullptr;
    };

    static constexpr std::size_t logLimit = 300;
    static constexpr std::size_t neighbourLimit = 8;
    static constexpr double answerWeight = 1;
    static constexpr double undoWeight = 3;
    static constexpr int undoSteps = 3;
    // The model is written this long after its last change, and never later than the longest wait.
    static constexpr double saveDelay = 2;
    static constexpr double saveLongestWait = 30;
    static constexpr std::string_view modelKey = "autopilotModel";
    // The group that marks a rule as the autopilot's.
    static constexpr std::string_view ruleGroup = "Autopilot";

    // Loads the stored model; without one, or when it cannot be read, the default model.
    Autopilot(Services services, Scheduler& scheduler, tolva::Calendar calendar = tolva::Calendar::current(),
              QObject* parent = nullptr);
    ~Autopilot() override;

    // ---- Observable state ----
    const tolva::AutopilotModel& model() const { return model_; }
    // Automatic answers since start, newest first.
    const std::vector<Entry>& log() const { return log_; }
    const std::map<tolva::HostConcept, tolva::ConceptHabit>& habits() const { return habits_; }
    std::int64_t rememberedDecisions() const { return rememberedDecisions_; }
    // The last rule the autopilot could not store, as a sentence for the user; empty when none.
    const std::string& status() const { return status_; }

    HabitMemory* memory() const { return memory_; }
    // Where the machine is now, asked for at each decision.
    void setCurrentNetwork(std::function<tolva::NetworkContext()> provider) { network_ = std::move(provider); }
    tolva::NetworkContext currentNetwork() const;
    // The user's switch, read at every decision; off without a rule store.
    bool isOn() const;

    // What the model sees of a flow.
    tolva::FlowFeatures features(const tolva::FlowEvent& flow) const;

    // ---- Operations (virtual so that the model's tests can watch them) ----
    // Decides a prompted flow; `done` runs once, later or at once, on the GUI thread.
    virtual void decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done);
    // Publishes the memory's habits and number of decisions, then runs `done`.
    virtual void refreshMemoryStats(std::function<void()> done);
    // Learns from an answer: whether the user blocked the flow, and where the answer came from.
    virtual void learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source source);
    // Takes an automatic answer back: deletes its rule, teaches the opposite with extra weight and
    // drops the entry from the log.
    void undo(const Entry& entry);
    // Starts over from the default model and forgets the remembered decisions; the log and the
    // autopilot's rules stay.
    void reset();

    // The note of an automatic rule: the confidence and reasons, or the habit it follows.
    static std::string ruleNote(const tolva::AutopilotDecision& decision);

Q_SIGNALS:
    void modelChanged();
    void logChanged();
    void habitsChanged();
    void rememberedDecisionsChanged();
    void statusChanged();

private:
    Verdict conclude(const tolva::FlowEvent& flow, const tolva::FlowFeatures& features,
                     const std::vector<tolva::HabitNeighbour>& neighbours);
    bool seenBefore(const std::string& appKey, const tolva::FlowEvent& flow) const;
    void train(const tolva::FlowFeatures& features, bool blocked);
    void remember(tolva::DecisionRecord record);
    void save();
    void setHabits(std::map<tolva::HostConcept, tolva::ConceptHabit> habits);
    void setRememberedDecisions(std::int64_t count);
    void setStatus(std::string status);
    void loadModel();

    QPointer<RuleStore> rules_;
    QPointer<ConnectionStore> connections_;
    HabitMemory* memory_;
    Scheduler& scheduler_;
    tolva::Calendar calendar_;
    std::function<tolva::NetworkContext()> network_;

    tolva::AutopilotModel model_ = tolva::AutopilotModel::fresh();
    std::vector<Entry> log_;
    std::map<tolva::HostConcept, tolva::ConceptHabit> habits_;
    std::int64_t rememberedDecisions_ = 0;
    std::string status_;
    // The stored model could not be read: it is kept, never written over, until the user resets.
    bool keepStoredModel_ = false;
    std::unique_ptr<Debouncer> saver_;
};

}  // namespace sentora
