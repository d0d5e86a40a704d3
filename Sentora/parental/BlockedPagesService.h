#pragma once

#include <functional>

namespace sentora {

// The pages the user blocked, shared with the browser side.
class BlockedPagesService {
public:
    virtual ~BlockedPagesService() = default;

    virtual bool hasPages() const = 0;
    // (Re)starts keeping the browser side in step with the blocked pages.
    virtual void start() = 0;
    virtual void refreshBrowserState(std::function<void()> done) = 0;
};

}  // namespace sentora
