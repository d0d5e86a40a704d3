#pragma once

#include <functional>

namespace sentora {

// Whether the application is the one the user works with (its window active), and when that
// changes.
class AppActivity {
public:
    virtual ~AppActivity() = default;

    virtual bool isActive() const = 0;
    // Replaces the change handler; it runs on the GUI thread.
    virtual void setOnChange(std::function<void()> handler) = 0;
};

}  // namespace sentora
