#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "net/NetworkTypes.h"
#include "rules/Rule.h"

namespace sentora {

class RuleStore;
struct HostSummary;

// The rules the world map makes when the user turns a destination's verdict around: for the
// destination's app, outbound, any port and protocol, kept until deleted.
namespace MapRules {

// The destination of a host rule: the host name the app asked for, else the address (never the
// name the address was resolved from, which another site may share).
tolva::RemoteMatcher hostTarget(const HostSummary& host);
tolva::Rule rule(const HostSummary& host, tolva::Action action, tolva::RemoteMatcher remote, tolva::Date now);

// Stores every rule; false when any write failed (each is still tried).
bool store(RuleStore& rules, std::span<const tolva::Rule> made);

}  // namespace MapRules

}  // namespace sentora
