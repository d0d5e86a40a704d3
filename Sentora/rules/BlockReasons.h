#pragma once

#include <optional>
#include <span>
#include <string>

#include "foundation/UUID.h"
#include "rules/Rule.h"
#include "security/SecurityLevel.h"

namespace sentora {

// The badge of a blocked flow: "Blocked by " and the reason, the reason alone, and its symbol.
struct BlockReasonBadge {
    std::string text;
    std::string reason;
    std::string symbol;

    friend bool operator==(const BlockReasonBadge&, const BlockReasonBadge&) = default;
};

// What decided a flow, from the rule identifier the filter reports with it: a security mode's
// switch, one of the engine's own pseudo-rules, a shield, or a stored rule.
namespace BlockReasons {

struct Explanation {
    std::string reason;  // the sentence the Activity page shows
    std::string symbol;  // the badge's symbol
    std::string mascot;  // the mascot picture beside it

    friend bool operator==(const Explanation&, const Explanation&) = default;
};

// Nothing for an identifier that names nothing known, such as a rule since deleted. A security
// mode's mascot follows `level`, the mode in force now.
std::optional<Explanation> explain(const tolva::UUID& id, std::span<const tolva::Rule> rules,
                                   tolva::SecurityLevel level);

BlockReasonBadge badge(const Explanation& explanation);

}  // namespace BlockReasons

}  // namespace sentora
