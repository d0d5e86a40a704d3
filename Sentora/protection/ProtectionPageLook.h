#pragma once

#include <QColor>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"
#include "inspection/InspectionSettings.h"
#include "security/SecurityLevel.h"

namespace sentora {

// The colour of a security mode's tile.
QColor modeTint(tolva::SecurityLevel level);

// One switch of the deep-inspection card and the flag of the inspection settings it shows.
struct InspectionCheck {
    std::string_view symbol;
    std::string_view title;
    std::string_view sentence;
    std::string_view label;
    std::string_view help;
    bool tolva::InspectionSettings::*flag;
};

extern const std::array<InspectionCheck, 3> inspectionChecks;

// What the protection card says while protection is on or paused.
struct ProtectionCardTexts {
    std::string_view icon;
    std::string_view palette;  // the name of its icon palette
    std::string_view title;
    std::string_view subtitle;
};

ProtectionCardTexts protectionCardTexts(bool firewallOn);

// "Updated " and how long ago `lastUpdate` was, in words ("3 hours ago", "yesterday").
std::string updatedText(tolva::Date lastUpdate, tolva::Date now);

}  // namespace sentora
