#pragma once

namespace sentora {

// Site logos and app icons.
class LogoStore {
public:
    virtual ~LogoStore() = default;

    // Turning downloads on also forgets which logos failed, so they are tried again.
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace sentora
