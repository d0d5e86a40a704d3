#pragma once

#include <memory>

#include "flow/FlowEvent.h"
#include "source/SourceFlow.h"

namespace tolva {

// A flow held by the pause verdict until its prompt is settled: the source's handle, to resume
// it, and the event made for it when it arrived.
struct PausedFlow {
    std::shared_ptr<SourceFlow> flow;
    FlowEvent event;
};

}  // namespace tolva
