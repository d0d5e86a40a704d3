#pragma once

#include <string>
#include <string_view>

namespace tolva {

// What an AI coding agent's traffic usually looks like.
struct AgentBaseline {
    // The key under which an agent's destination is tracked: the lower-cased host without outer
    // dots; address literals stay as they are, names shrink to their registrable domain. The
    // application and the filter must agree on it exactly.
    static std::string destinationKey(std::string_view host);
};

}  // namespace tolva
