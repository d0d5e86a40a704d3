#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "rules/Rule.h"

namespace tolva {
class ShieldSet;
}

// Why a card says a destination was blocked or decided, and which mascots show it.
namespace sentora::ActivityReasons {

struct Reason {
    std::string text;
    std::string symbol;
    friend bool operator==(const Reason&, const Reason&) = default;
};

// What the rule store and the shields say of one summary, looked up by the caller.
struct Sources {
    const tolva::Rule* rule = nullptr;          // the rule named by the summary's last rule id
    std::optional<Reason> blockBadge;           // the badge's full sentence and symbol
    std::string blockReason;                    // the badge's reason alone, for the table
    std::optional<std::string> blockMascot;     // the mascot of that rule's kind
    const tolva::ShieldSet* shields = nullptr;  // the parental shield lists in force, if loaded
    bool killSwitch = false;                    // the kill switch is on now
};

// The autopilot's own words, when an autopilot rule decided the summary.
std::optional<std::string> autopilotReason(const HostSummary& summary, const tolva::Rule* rule);

// The autopilot's words ("sparkles"), else for a denied summary its block badge, else nothing.
std::optional<Reason> reason(const HostSummary& summary, const Sources& sources);

// At most three mascots, each once: the pilot's, then (only when denied) the rule's, the shield's
// and the kill switch's.
std::vector<std::string> mascots(const HostSummary& summary, const Sources& sources);

// The symbol shown in the reason row without mascots.
inline constexpr const char* defaultSymbol = "sparkles";

}  // namespace sentora::ActivityReasons
