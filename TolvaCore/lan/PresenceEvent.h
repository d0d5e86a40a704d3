/*
 * Carries one change in a watched device's presence as a variant whose alternative tells the
 * direction. Both alternatives hold the device, so a reader can take it without asking for the
 * kind.
 */
#pragma once

#include <variant>

#include "lan/LANDevice.h"

namespace tolva {

// A watched device joining or leaving the network, with the device as it is after the scan.
class PresenceEvent {
public:
    struct Appeared {
        LANDevice device;
        friend bool operator==(const Appeared&, const Appeared&) = default;
    };
    struct Disappeared {
        LANDevice device;
        friend bool operator==(const Disappeared&, const Disappeared&) = default;
    };
    using Case = std::variant<Appeared, Disappeared>;
    // In the order of the alternatives of `Case`, since kind() casts the variant's index.
    enum class Kind { appeared, disappeared };

    static PresenceEvent appeared(LANDevice device) { return PresenceEvent(Appeared{std::move(device)}); }
    static PresenceEvent disappeared(LANDevice device) { return PresenceEvent(Disappeared{std::move(device)}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    const LANDevice& device() const {
        // The spelled-out return type matters: a plain lambda would return a copy, and the
        // reference would dangle.
        return std::visit([](const auto& event) -> const LANDevice& { return event.device; }, case_);
    }

    friend bool operator==(const PresenceEvent&, const PresenceEvent&) = default;

private:
    explicit PresenceEvent(Case value) : case_(std::move(value)) {}
    Case case_;
};

}  // namespace tolva
