#pragma once

#include <optional>
#include <string>

#include "activity/ActivityProfile.h"
#include "foundation/Date.h"
#include "json/JSON.h"

namespace tolva {

// One running activity profile, with the settings to put back when it ends.
struct ActivitySession {
    ActivityProfile profile = ActivityProfile::schoolwork;
    Date start;
    std::optional<Date> end;  // absent: runs until stopped
    std::optional<std::string> previousProfile;
    bool previousAutopilot = false;
    bool previousPromptsEnabled = false;
    bool previousDefaultAllow = false;
    // Set once the do-not-disturb shortcut ran, so that it runs again to switch off at the end.
    bool ranFocusShortcut = false;

    // A session with an end is over from that moment on; one without never ends by itself.
    bool hasEnded(Date now) const { return end && now >= *end; }

    friend bool operator==(const ActivitySession&, const ActivitySession&) = default;
};

TOLVA_JSON_DECLARE_CODING(ActivitySession);

}  // namespace tolva
