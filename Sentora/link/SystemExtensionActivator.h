#pragma once

#include <functional>
#include <string>

namespace sentora {

// Brings the filter service up and says how far it got.
class SystemExtensionActivator {
public:
    struct State {
        enum class Kind { unknown, activating, needsUserApproval, activated, failed };
        Kind kind = Kind::unknown;
        std::string failure;  // the reason, for `failed`

        friend bool operator==(const State&, const State&) = default;
    };

    virtual ~SystemExtensionActivator() = default;

    // Asks for activation; the outcome arrives through onChange.
    virtual void activate() = 0;
    virtual void refreshStatus() = 0;

    // Called on the GUI thread with every new state.
    std::function<void(const State&)> onChange;
};

}  // namespace sentora
