#pragma once

#include <QLocale>
#include <QTimeZone>
#include <optional>
#include <string>

#include "activity/ActivityIntent.h"
#include "activity/ActivityProfile.h"
#include "assistant/CommandCenter.h"
#include "commands/RulePlans.h"
#include "foundation/Date.h"
#include "orders/FirewallCommand.h"

// The plan of every kind of order, described in words before anything changes: the rule orders
// through their rule plans, the others from a fixed table of texts.
namespace sentora::PlanDescriptions {

// The mode's name as the plans write it: "Alert", "Vigila Pilot", "Silent – allow", "Silent – deny".
std::string modeName(tolva::FirewallCommand::OperatingMode mode);

struct Context {
    // Only Safari may go online now: an allow order for another browser lifts that instead.
    bool safariOnly = false;
    RulePlans::Context rules;
};

// The plan of `command`; `request` is the whole order, `schedule` the time window it named.
CommandCenter::Outcome describe(const tolva::FirewallCommand& command, const std::string& request, bool usedAI,
                                const std::optional<tolva::RuleSchedule>& schedule, const Context& context);

struct ActivityContext {
    std::optional<tolva::ActivityProfile> running;  // the profile of the session that runs
    bool focusShortcutsReady = false;
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The plan of starting or ending an activity profile.
CommandCenter::Outcome profilePlan(const tolva::ActivityIntent& intent, const std::string& request,
                                   const ActivityContext& context);

// "until " and the time of `date` in the locale's short form, without the day ("until 18:30").
std::string untilText(tolva::Date date, const QLocale& locale, const QTimeZone& zone);

}  // namespace sentora::PlanDescriptions
