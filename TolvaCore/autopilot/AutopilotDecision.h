#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/LearnedHabit.h"
#include "foundation/RawValue.h"

namespace tolva {

// The answer the autopilot proposes for one prompted flow, the deny probability behind it and
// what weighed most; or the remembered habit that decided instead of the model.
struct AutopilotDecision {
    enum class Choice { allow, deny, ask };

    // A feature key and its weight: positive pushes towards blocking, negative towards allowing.
    struct Reason {
        std::string feature;
        double weight = 0;
        friend bool operator==(const Reason&, const Reason&) = default;
    };

    Choice choice = Choice::ask;
    double pDeny = 0;             // 0 to 1
    std::vector<Reason> reasons;  // at most five, strongest first; empty when memory decided
    std::optional<LearnedHabit> habit;

    // The short phrase of a feature key in the user's language ("cat:telemetry" reads "telemetry
    // traffic"); keys without a phrase read as themselves.
    static std::string reasonText(std::string_view featureKey);
    // The first three reasons as one line: "telemetry traffic ↑block, port 443 ↓allow".
    std::string explanation() const;

    // Two decisions are the same answer with the same probability; why is not compared.
    friend bool operator==(const AutopilotDecision& a, const AutopilotDecision& b) {
        return a.choice == b.choice && a.pDeny == b.pDeny;
    }
};

template <>
inline constexpr auto enumCases<AutopilotDecision::Choice> = std::to_array<EnumCase<AutopilotDecision::Choice>>({
    {AutopilotDecision::Choice::allow, "allow"},
    {AutopilotDecision::Choice::deny, "deny"},
    {AutopilotDecision::Choice::ask, "ask"},
});

}  // namespace tolva
