#pragma once

#include "parental/ShieldService.h"

namespace sentora {

// The shields before they are built: none is on, and the filter gets an empty shield file.
class IdleShieldService final : public ShieldService {
public:
    // ShieldService
    void start() override {}
    std::vector<std::uint8_t> currentShieldFile() const override { return {}; }
    const tolva::ShieldSet* current() const override { return nullptr; }
};

}  // namespace sentora
