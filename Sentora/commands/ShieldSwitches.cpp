/*
 * Edits filter settings as plain values: each function changes its own copy and returns it, so a
 * caller's settings stay as they were until it stores the result.
 */
#include "commands/ShieldSwitches.h"

#include <algorithm>

namespace sentora::ShieldSwitches {

tolva::FilterSettings withShield(tolva::FilterSettings settings, tolva::Shield shield, bool on) {
    auto& shields = settings.shields;
    // Erased in both cases, so turning on a shield that is already on leaves one entry, not two.
    std::erase(shields, shield);
    if (on) {
        shields.push_back(shield);
        // In the order of the shields, whatever order they were turned on in.
        std::ranges::sort(shields);
    }
    return settings;
}

tolva::FilterSettings withChildSafety(tolva::FilterSettings settings, bool on) {
    using tolva::Shield;
    for (const Shield shield : {Shield::nsfw, Shield::gambling, Shield::drugs, Shield::gaming}) {
        settings = withShield(std::move(settings), shield, on);
    }
    settings.safariOnly = on;
    return settings;
}

tolva::FilterSettings withSafariOnly(tolva::FilterSettings settings, bool on) {
    settings.safariOnly = on;
    return settings;
}

}  // namespace sentora::ShieldSwitches
