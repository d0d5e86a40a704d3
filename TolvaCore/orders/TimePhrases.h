#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orders/FirewallCommand.h"
#include "rules/RuleSchedule.h"

// When an order should hold: "block TikTok at night", "allow Slack during work hours". Night,
// evening, weekends and office hours are known, each with one fixed schedule.
namespace tolva::CommandInterpreter {

struct ScheduledText {
    // The normalised order without its time phrase; the order as typed when it has none.
    std::string text;
    std::optional<RuleSchedule> schedule;
    friend bool operator==(const ScheduledText&, const ScheduledText&) = default;
};
// The first time phrase of the order (the longest, when two are there) taken out, and its schedule.
ScheduledText extractSchedule(std::string_view order);

struct ScheduledCommand {
    std::optional<FirewallCommand> command;
    // Only a rule carries a schedule.
    std::optional<RuleSchedule> schedule;
    friend bool operator==(const ScheduledCommand&, const ScheduledCommand&) = default;
};
// A rule with the schedule of its time phrase, or the plain parse of the whole order and no
// schedule.
ScheduledCommand parseScheduled(std::string_view order);

}  // namespace tolva::CommandInterpreter
