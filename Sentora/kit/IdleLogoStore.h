#pragma once

#include "kit/LogoStore.h"

namespace sentora {

// Logos before they are built: none is downloaded.
class IdleLogoStore final : public LogoStore {
public:
    // LogoStore
    void setEnabled(bool) override {}
};

}  // namespace sentora
