#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "score/SecurityScore.h"
#include "wording/ProtectionStatus.h"

namespace sentora {
struct UpdateStatus;
}

// What the Home page's header and status block say for the protection status.
namespace sentora::HomeStatus {

// The big sentence under the mascot.
std::string headline(tolva::ProtectionStatus status);
// The name of the status colour in the theme: "success", "warning" or "danger".
std::string_view tone(tolva::ProtectionStatus status);
// Off and not running dim the mascot's glow to the danger colour.
bool alarming(tolva::ProtectionStatus status);

// The one recommended action under the explanation, if any.
struct Button {
    enum class Kind { none, finishSetup, tip };
    Kind kind = Kind::none;
    std::string title;
    std::string symbol;
    std::string tooltip;
    std::optional<tolva::SecurityScore::Tip::Action> action;  // with `tip`

    friend bool operator==(const Button&, const Button&) = default;
};

// Not running always asks to finish setup; otherwise the tip with the largest gain, if any.
Button button(tolva::ProtectionStatus status, const tolva::SecurityScore& score);

// "Update to 2.1.0" while a release is on offer; nothing otherwise.
std::optional<std::string> updateChipTitle(const UpdateStatus& status);

}  // namespace sentora::HomeStatus
