#pragma once

#include "link/SystemExtensionActivator.h"

namespace sentora {

// Activation while the filter service is installed and started with the system: it is taken
// as active at once, and the link then finds out whether it answers.
class AssumedActivator final : public SystemExtensionActivator {
public:
    // SystemExtensionActivator
    void activate() override { report({State::Kind::activated, {}}); }
    void refreshStatus() override { report({State::Kind::activated, {}}); }

private:
    void report(const State& state) {
        if (onChange) onChange(state);
    }
};

}  // namespace sentora
