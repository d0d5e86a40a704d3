#pragma once

#include <cstdint>

#include "foundation/Date.h"

namespace tolva {

// How often a rule decided a flow and when it last did. Sent to the database as increments.
struct RuleUsage {
    std::int64_t hits = 0;
    Date lastUsed;

    friend bool operator==(const RuleUsage&, const RuleUsage&) = default;
};

}  // namespace tolva
