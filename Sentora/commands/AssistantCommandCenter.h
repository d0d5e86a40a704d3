#pragma once

#include <QLocale>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "assistant/CommandCenter.h"
#include "foundation/Calendar.h"
#include "memory/Preference.h"
#include "rules/RuleSchedule.h"

namespace sentora {

class AIEngine;
class ActivityManager;
class BlockedPagesService;
class ConnectionStore;
class Firewall;
class RuleStore;
class Scheduler;
class ShieldService;

// The assistant's order desk: reads an order locally (the order reader, then the activity
// reader) or, when that fails and the model is ready, through the model; describes the plan; and
// carries out a confirmed plan through the services. Each order is read with its own time window
// and a number of its own: an order that finishes after a newer one was given is dropped.
class AssistantCommandCenter final : public CommandCenter {
public:
    struct Services {
        RuleStore& rules;
        ConnectionStore& connections;
        AIEngine* ai = nullptr;
        Firewall& firewall;
        Scheduler& scheduler;
        tolva::Calendar calendar = tolva::Calendar::current();
        // Made on first use by their owner.
        std::function<ActivityManager&()> activity;
        std::function<BlockedPagesService&()> blockedPages;
        std::function<ShieldService&()> shields;
        // Keeps a preference the user told the assistant (first in the list, and in the memory).
        std::function<void(tolva::Preference)> addPreference;
        QLocale locale = QLocale();
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit AssistantCommandCenter(Services services, QObject* parent = nullptr);

    // CommandCenter
    void submit(const std::string& order) override;
    void apply() override;

    // The "I didn't understand" texts, for an engine that is not ready and for a model that gave
    // no command.
    static std::string notUnderstoodText();
    static std::string modelGaveNothingText();

private:
    struct Reading {
        std::string order;    // trimmed, as submitted
        std::string reading;  // without its time phrase
        std::optional<tolva::RuleSchedule> schedule;
    };

    void evaluate(const Reading& reading, std::function<void(Outcome)> done);
    Outcome describe(const tolva::FirewallCommand& command, const Reading& reading, bool usedAI) const;
    bool modelReady() const;
    void askModel(const Reading& reading, std::function<void(std::optional<tolva::FirewallCommand>)> done);
    void setMode(tolva::FirewallCommand::OperatingMode mode);

    Services services_;
    std::uint64_t generation_ = 0;
};

}  // namespace sentora
