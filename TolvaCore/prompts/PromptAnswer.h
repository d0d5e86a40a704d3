#pragma once

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "json/JSON.h"
#include "net/NetworkTypes.h"
#include "rules/Lifetime.h"
#include "rules/RemoteMatcher.h"
#include "rules/Rule.h"

namespace tolva {

// The user's (or the autopilot's) reply to a prompt: what to do, for how long, and for which
// destinations. A lifetime of `once` covers this connection only.
struct PromptAnswer {
    Action action = Action::deny;
    Lifetime lifetime = Lifetime::once();
    RemoteMatcher scope = RemoteMatcher::any();

    // The rule this answer becomes for the flow asked about: a new enabled rule for the flow's
    // app and direction and the answer's scope, any port and protocol, made at `createdAt`.
    Rule rule(const FlowEvent& event, Date createdAt) const;

    friend bool operator==(const PromptAnswer&, const PromptAnswer&) = default;
};

TOLVA_JSON_DECLARE_CODING(PromptAnswer);

}  // namespace tolva
