#pragma once

#include "assistant/CommandCenter.h"

namespace sentora {

// Typed orders before they are understood: none is taken.
class IdleCommandCenter final : public CommandCenter {
public:
    // CommandCenter
};

}  // namespace sentora
