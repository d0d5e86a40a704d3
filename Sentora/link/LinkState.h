#pragma once

namespace sentora {

// What the filter link last reported: down, or up with the filter's health (false: the filter
// could not load its rules and lets everything pass).
struct LinkState {
    bool connected = false;
    bool healthy = false;

    static constexpr LinkState disconnected() { return {}; }
    static constexpr LinkState connectedWith(bool healthy) { return {true, healthy}; }

    friend bool operator==(const LinkState&, const LinkState&) = default;
};

}  // namespace sentora
