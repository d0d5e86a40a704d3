#pragma once

#include "assistant/CommandCenter.h"

namespace sentora {

// Typed orders before they are understood: none is taken, so no plan or message comes.
class IdleCommandCenter final : public CommandCenter {
public:
    // CommandCenter
    void submit(const std::string&) override {}
    void apply() override {}
};

}  // namespace sentora
