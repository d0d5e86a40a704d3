#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/KnownAgent.h"

namespace tolva {

struct AppIdentity;

// The AI coding agents the system recognises, and whether a process belongs to one: by its
// signed identity, by its executable's path, or by the script a runtime runs. Fixed tables and
// pure functions, safe from any thread. Every comparison is exact and case-sensitive.
namespace AgentCatalog {

// How one agent's programs are recognised. The order of the rows decides between agents.
struct Pattern {
    KnownAgent agent;
    std::vector<std::string_view> apps;         // bundle folder names: a path inside one belongs to the agent
    std::vector<std::string_view> executables;  // compared with a path's last component
    std::vector<std::string_view> folders;      // "/…/" install folder fragments a path or argument contains
    std::vector<std::string_view> scripts;      // command names a script runtime runs
};

const std::vector<Pattern>& patterns();
// The agents of the pattern table, in its order.
const std::vector<KnownAgent>& known();

// The agent whose signed app or tool this identity is; never for a broken signature.
std::optional<KnownAgent> matchSigned(const AppIdentity& identity);
// The agent an executable path belongs to.
std::optional<KnownAgent> match(std::string_view path);
// The signed match, else the path match of the identity's executable.
std::optional<KnownAgent> matchProcess(const AppIdentity& identity);
// How many arguments, the program name first, say which script a runtime runs.
inline constexpr std::size_t examinedArguments = 3;
// The agent whose script a runtime's argument list (program name first) runs; only the first
// `examinedArguments` are looked at.
std::optional<KnownAgent> matchArguments(std::span<const std::string> arguments);
// The first path, in order, that belongs to an agent.
std::optional<KnownAgent> matchAnyPath(std::span<const std::string> paths);
// Whether the program is a script runtime whose arguments say which script it runs.
bool isScriptHost(std::string_view path);

// The text after the last "/", ignoring "/" at the end.
std::string_view lastPathComponent(std::string_view path);

}  // namespace AgentCatalog
}  // namespace tolva
