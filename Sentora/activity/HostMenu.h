#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "connections/HostSummary.h"
#include "rules/Rule.h"

namespace sentora {

// What the context menu of one or more destinations does: each rule entry makes one rule per
// summary, in order, and hands it to the rule store.
namespace HostMenu {

enum class Entry { denyHost, allowHost, blockIPForAllApps };

// A new rule made at `now` for outbound connections of any protocol and port, in force for good:
// what a decision about a destination starts from.
tolva::Rule outboundRule(tolva::Date now);

// The rule an entry makes for one summary: for this app and the name it asked for (its address
// when it named none); or, blocking the address, for every app.
tolva::Rule rule(Entry entry, const HostSummary& summary, tolva::Date now);

// One rule per summary, in order; none for no summaries.
std::vector<tolva::Rule> rules(Entry entry, const std::vector<HostSummary>& hosts, tolva::Date now);

// The keys a right-click on `clicked` acts on: the selection, in its order, when the clicked row
// is part of it; else the clicked row alone.
std::vector<HostKey> menuKeys(std::span<const HostKey> selection, const HostKey& clicked);

// The destination the globe selects: the first summary's.
std::optional<HostKey> globeSelection(const std::vector<HostSummary>& hosts);

}  // namespace HostMenu

}  // namespace sentora
