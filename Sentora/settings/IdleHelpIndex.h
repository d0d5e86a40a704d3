#pragma once

#include "settings/HelpIndex.h"

namespace sentora {

// The help search before it is built: there is nothing to warm up.
class IdleHelpIndex final : public HelpIndex {
public:
    // HelpIndex
    void warmUp() override {}
};

}  // namespace sentora
