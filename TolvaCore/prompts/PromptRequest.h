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

template <>
struct JSON::Coding<PromptRequest> {
    static Value encode(const PromptRequest& request);
    static std::expected<PromptRequest, Error> decode(const Value& value);
};

}  // namespace tolva
