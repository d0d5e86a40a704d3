#pragma once

#include <cstdint>
#include <vector>

namespace sentora {

// The content shields and their lists.
class ShieldService {
public:
    virtual ~ShieldService() = default;

    // Loads the cached lists and starts its own refresh.
    virtual void start() = 0;
    // The shield file of the lists in force, as the filter takes it.
    virtual std::vector<std::uint8_t> currentShieldFile() const = 0;
};

}  // namespace sentora
