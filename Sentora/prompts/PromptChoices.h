#pragma once

#include <string>
#include <vector>

#include "flow/FlowEvent.h"
#include "foundation/RawValue.h"
#include "prompts/PromptAnswer.h"

// The two choices of a prompt answer, to which destinations it applies and for how long, and how
// they become the answer the queue replies and turns into a rule.
namespace sentora {

enum class ScopeChoice { host, domain, ip, any };
enum class LifetimeChoice { once, untilQuit, untilRestart, forever };

// What a new head starts with: "Only this address", "Always".
inline constexpr ScopeChoice defaultScope = ScopeChoice::host;
inline constexpr LifetimeChoice defaultLifetime = LifetimeChoice::forever;

// The label the pickers show, in the user's language.
std::string label(ScopeChoice choice);
std::string label(LifetimeChoice choice);

// The scopes offered for a flow: all four when it has a host name; without one, only the
// server's address and anywhere. A host name that is itself an address has no whole website.
std::vector<ScopeChoice> offeredScopes(const tolva::FlowEvent& flow);

// The scope the picker shows: the chosen one when it is offered, else the server's address.
ScopeChoice effectiveScope(ScopeChoice chosen, const std::vector<ScopeChoice>& offered);

// The answer for the pressed action with these choices: a host scope keeps the name as the flow
// gave it; a whole website is the host's registrable domain; where the flow has no usable name
// both become the remote address. "Until the app quits" is tied to the flow's process.
tolva::PromptAnswer promptAnswer(tolva::Action action, ScopeChoice scope, LifetimeChoice lifetime,
                                 const tolva::FlowEvent& flow);

}  // namespace sentora

namespace tolva {

template <>
inline constexpr auto enumCases<sentora::ScopeChoice> = std::to_array<EnumCase<sentora::ScopeChoice>>({
    {sentora::ScopeChoice::host, "Only this address"},
    {sentora::ScopeChoice::domain, "The whole website"},
    {sentora::ScopeChoice::ip, "This server (IP) only"},
    {sentora::ScopeChoice::any, "Anywhere"},
});

template <>
inline constexpr auto enumCases<sentora::LifetimeChoice> = std::to_array<EnumCase<sentora::LifetimeChoice>>({
    {sentora::LifetimeChoice::once, "Just this once"},
    {sentora::LifetimeChoice::untilQuit, "Until the app quits"},
    {sentora::LifetimeChoice::untilRestart, "Until I restart"},
    {sentora::LifetimeChoice::forever, "Always"},
});

}  // namespace tolva
