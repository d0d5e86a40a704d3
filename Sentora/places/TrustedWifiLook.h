#pragma once

#include <string>

#include "places/WifiTrustStatus.h"

// What the Trusted Wi-Fi chip and its sheet show of the trust check's state.
namespace sentora::TrustedWifiLook {

enum class Tone { green, amber, red, grey };

// The one thing the sheet's card offers to do.
enum class Action { none, trust, turnOn, lookAgain };

struct Look {
    Tone chip = Tone::grey;
    std::string help;  // the chip's hover help
    std::string icon;
    Tone circle = Tone::grey;
    std::string title;
    std::string line;
    std::string button;  // empty without an action
    Action action = Action::none;
    bool primary = false;  // the button's style
    friend bool operator==(const Look&, const Look&) = default;
};

Look look(const WifiTrustStatus& status);

// A warning's title and line in the sheet.
std::string warningTitle(const tolva::WiFiWarning& warning);
std::string warningDetail(const tolva::WiFiWarning& warning);

}  // namespace sentora::TrustedWifiLook
