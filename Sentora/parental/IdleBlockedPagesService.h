#pragma once

#include "parental/BlockedPagesService.h"

namespace sentora {

// Blocked pages before they are built: none is blocked.
class IdleBlockedPagesService final : public BlockedPagesService {
public:
    // BlockedPagesService
    bool hasPages() const override { return false; }
    void start() override {}
    void refreshBrowserState(std::function<void()> done) override { done(); }
};

}  // namespace sentora
