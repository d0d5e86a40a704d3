#pragma once

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "json/JSON.h"

namespace tolva {

// The question the filter asks the application about a paused flow.
struct PromptRequest {
    FlowEvent flow;  // the first flow that raised the prompt
    Date deadline;   // when the filter stops waiting and applies its default action
};

TOLVA_JSON_DECLARE_CODING(PromptRequest);

}  // namespace tolva
