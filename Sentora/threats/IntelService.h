#pragma once

namespace sentora {

// Threat feeds, vulnerability look-ups and the threat lists sent to the filter.
class IntelService {
public:
    virtual ~IntelService() = default;

    // Loads the cached threat data and starts its own refresh.
    virtual void start() = 0;
};

}  // namespace sentora
