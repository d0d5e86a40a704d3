#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orders/FirewallCommand.h"
#include "rules/RuleSchedule.h"

// When an order should hold: "block TikTok at night", "allow Slack during work hours". Night,
// evening, weekends and office hours are known, each with one fixed schedule; other times
// ("until 6pm", "tomorrow") are recognised so that they are never read as a name, and reported
// as not applied.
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
    // A time the order names that the command does not follow, as it stands in the normalised
    // order: a schedule for a command that is not a rule, or a time no schedule stands for.
    std::optional<std::string> unappliedTime;
    friend bool operator==(const ScheduledCommand&, const ScheduledCommand&) = default;
};
// A rule with the schedule of its time phrase; any other command read from the rest of the order.
ScheduledCommand parseScheduled(std::string_view order);

struct UnscheduledTime {
    std::string rest;  // the normalised text without the time, words joined by single spaces
    std::optional<std::string> time;
    friend bool operator==(const UnscheduledTime&, const UnscheduledTime&) = default;
};
// A normalised text without the times that no schedule stands for ("until 6pm", "from 9 to 5",
// "tomorrow", "for 2 hours"), and the first of them.
UnscheduledTime withoutUnscheduledTimes(std::string_view normalized);

}  // namespace tolva::CommandInterpreter
