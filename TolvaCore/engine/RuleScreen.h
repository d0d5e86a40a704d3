#pragma once

#include <cstdint>

#include "engine/AppNumbers.h"
#include "flow/FlowContext.h"
#include "foundation/Date.h"
#include "rules/Rule.h"

namespace tolva {

// What judging and ranking a candidate rule reads, packed small so that a run of candidates
// lies in a few cache lines. The destination is left out (the index that found the candidate
// has matched it), and so are the schedule and the lifetime, which only flags point to.
struct RuleScreen {
    std::int64_t score = 0;
    Date createdAt;
    std::uint32_t appNumber = 0;  // the engine's number for the rule's app; 0: every app
    PortRange ports{0, 65535};    // every port when the rule names none
    Direction direction = Direction::both;
    NetProto proto = NetProto::any;
    Action action = Action::deny;
    bool enabled = true;
    bool scheduled = false;
    bool tiedToProcess = false;  // lives until its app quits

    // Every test of the rule but its destination, schedule and lifetime.
    bool admits(const FlowContext& flow, FlowApp& flowApp) const {
        if (!enabled) return false;
        if (direction != Direction::both && direction != flow.direction) return false;
        if (appNumber != 0 && (flow.unidentified ? action != Action::deny : appNumber != flowApp.number())) {
            return false;
        }
        if (proto != NetProto::any && flow.proto != NetProto::any && proto != flow.proto) return false;
        return ports.contains(flow.remotePort);
    }
};

}  // namespace tolva
