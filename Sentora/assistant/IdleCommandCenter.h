#pragma once

#include "assistant/CommandCenter.h"
#include "foundation/Localization.h"

namespace sentora {

// Typed orders before they are understood: none is taken, and each says so, so that an order
// does not vanish without an answer.
class IdleCommandCenter final : public CommandCenter {
public:
    // CommandCenter
    void submit(const std::string& order) override {
        if (order.find_first_not_of(" \t\r\n") == std::string::npos) return;
        setMessage(tolva::localized("Vigila can't take orders in this version of Sentora yet."));
    }
    void apply() override {}
};

}  // namespace sentora
