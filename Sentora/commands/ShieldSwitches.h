#pragma once

#include "settings/FilterSettings.h"
#include "shields/Shield.h"

// The content shields as a plan switches them: which shields are in force and whether only the
// system's browser may go online, in the filter settings the filter is sent.
namespace sentora::ShieldSwitches {

// The settings with `shield` on or off; the shields keep their order, Safari-only browsing stays.
tolva::FilterSettings withShield(tolva::FilterSettings settings, tolva::Shield shield, bool on);
// Child Safety First: the adult, gambling, drugs and gaming shields and Safari-only browsing,
// together.
tolva::FilterSettings withChildSafety(tolva::FilterSettings settings, bool on);
tolva::FilterSettings withSafariOnly(tolva::FilterSettings settings, bool on);

}  // namespace sentora::ShieldSwitches
