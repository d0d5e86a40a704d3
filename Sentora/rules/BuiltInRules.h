#pragma once

#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "rules/Rule.h"

namespace sentora {

// The rules the application keeps for an outside assistant service that must keep working
// whatever the user's defaults: allowed for every app, in the group "Built-in".
namespace BuiltInRules {

inline constexpr std::string_view note = "Built-in: keep Claude working";
inline constexpr std::string_view group = "Built-in";

// The service's domains and address range, as configured for the build.
std::vector<tolva::RemoteMatcher> remotes();
tolva::Rule make(const tolva::RemoteMatcher& remote, tolva::Date createdAt);

}  // namespace BuiltInRules

}  // namespace sentora
