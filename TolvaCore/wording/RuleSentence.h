#pragma once

#include <string>

namespace tolva {

struct Rule;
struct RuleSchedule;
class RemoteMatcher;

}  // namespace tolva

// A rule read as one plain sentence: who may reach whom, in which direction, when, for how long,
// and whether the rule is switched off.
namespace tolva::RuleSentence {

// "Allow Firefox to reach example.com and its subdomains, in both directions at night
// (22:00–07:00) until the app quits." — and " This rule is turned off." for a disabled rule.
std::string sentence(const Rule& rule);

// Without app, schedule or lifetime, for a row that shows the app beside it: "Can reach …",
// "Blocked from receiving connections from …".
std::string shortSentence(const Rule& rule);

// The short sentence, then the schedule phrase when the rule has a schedule.
std::string shortWithSchedule(const Rule& rule);
inline std::string lifetimeText(const Rule& rule) { return shortWithSchedule(rule); }

// "at night (22:00–07:00)", "on weekends", "from 08:00 to 12:00 on Monday, Wednesday".
std::string describeSchedule(const RuleSchedule& schedule);

// The destination: a host or address as typed, "d and its subdomains", "the addresses r", "the
// internet"; "…" for a destination whose text is empty.
std::string remotePhrase(const RemoteMatcher& remote);

}  // namespace tolva::RuleSentence
