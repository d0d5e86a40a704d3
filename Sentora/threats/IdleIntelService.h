#pragma once

#include "threats/IntelService.h"

namespace sentora {

// Threat intelligence before it is built: no feed is fetched.
class IdleIntelService final : public IntelService {
public:
    // IntelService
    void start() override {}
};

}  // namespace sentora
