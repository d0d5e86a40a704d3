#pragma once

#include <cstdint>
#include <string>

#include "link/LinkState.h"
#include "locale/Locale.h"
#include "wording/ProtectionStatus.h"

namespace sentora {

// The theme colours the card draws with, by name; the view maps each to its Theme colour.
enum class Tone { success, warning, danger, textPrimary, textTertiary };

// What the protection card shows, from the model's state.
struct ProtectionCardInputs {
    tolva::ProtectionStatus status = tolva::ProtectionStatus::off;
    bool firewallOn = false;
    bool killSwitchOn = false;
    bool busy = false;
    LinkState link;
    // Since the application started: connections let through, and connections blocked (as
    // Home counts them for the day).
    std::int64_t connections = 0;
    std::int64_t blocked = 0;

    friend bool operator==(const ProtectionCardInputs&, const ProtectionCardInputs&) = default;
};

struct ProtectionCardLook {
    Tone statusDot;
    Tone statusGlow;
    std::string statusTitle;
    bool switchEnabled;
    // The kill switch can be flipped only with the firewall on and the model idle.
    bool orbEnabled;
    Tone killSwitchTitle;
    std::string killSwitchLine;
    Tone linkDot;
    std::string linkText;
    std::string counts;
    std::string countsHelp;  // what the counts count

    friend bool operator==(const ProtectionCardLook&, const ProtectionCardLook&) = default;
};

ProtectionCardLook protectionCardLook(const ProtectionCardInputs& inputs, const tolva::Locale& locale);

}  // namespace sentora
