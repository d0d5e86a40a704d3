#pragma once

namespace sentora {

// Turns typed orders into confirmed plans.
class CommandCenter {
public:
    virtual ~CommandCenter() = default;
};

}  // namespace sentora
