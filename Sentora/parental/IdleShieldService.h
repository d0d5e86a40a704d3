#pragma once

#include "parental/ShieldService.h"

namespace sentora {

// Shields that keep no lists, for still pictures and tests: the choices are stored as usual, and
// the filter gets an empty shield file.
class IdleShieldService final : public ShieldService {
public:
    using ShieldService::ShieldService;

    // ShieldService
    void start() override {}
    std::vector<std::uint8_t> currentShieldFile() const override { return {}; }
    const tolva::ShieldSet* current() const override { return nullptr; }
};

}  // namespace sentora
