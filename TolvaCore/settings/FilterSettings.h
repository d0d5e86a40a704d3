#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "inspection/InspectionSettings.h"
#include "json/JSON.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace tolva {

// Everything the filter needs besides the rules. The application owns it, stores it under the
// settings key "filterSettings" and sends the whole record to the filter on every change.
struct FilterSettings {
    // How undecided flows are handled, as one choice: ask, or silently apply the default.
    enum class Mode { alert, silentAllow, silentDeny };

    // UDP flows never wait longer than this for a prompt's answer.
    static constexpr double udpPromptDeadlineCap = 9;
    // The longest a prompt waits, whatever `promptDeadline` says: the filter holds a new
    // connection no longer (its held SYN uses up the connect's retries meanwhile), and a prompt
    // shows how long its connection is held.
    static constexpr double longestPromptDeadline = 70;

    bool defaultAllow = true;           // the action when nothing decides and nobody can be asked
    bool allowPlatformBinaries = true;  // the system's own binaries are allowed by default
    double promptDeadline = 60;         // seconds a prompt waits for an answer
    bool promptsEnabled = true;
    std::optional<std::string> activeProfile;  // rules of other profiles are ignored
    InspectionSettings inspection;
    SecurityLevel securityLevel = SecurityLevel::home;
    bool enforcing = true;  // off: every flow is allowed and only recorded
    bool killSwitch = false;
    std::vector<std::string> ipBlocklist;    // the user's blocked addresses and ranges
    std::vector<std::string> threatDomains;  // sorted names of the threat lists
    std::vector<std::string> threatIPs;      // sorted addresses and ranges of the threat lists
    std::vector<Shield> shields;             // the content shields that are on
    bool safariOnly = false;
    std::map<std::string, std::vector<std::string>> agentBaselines;  // agent id → destination keys

    Mode mode() const;
    // `alert` keeps `defaultAllow` as it is; the silent modes set it.
    void setMode(Mode mode);

    // Every field by value; a not-a-number deadline is never equal.
    friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

template <>
inline constexpr auto enumCases<FilterSettings::Mode> = std::to_array<EnumCase<FilterSettings::Mode>>({
    {FilterSettings::Mode::alert, "alert"},
    {FilterSettings::Mode::silentAllow, "silentAllow"},
    {FilterSettings::Mode::silentDeny, "silentDeny"},
});

// Decoding is tolerant, so records written by older or newer builds still load: a missing or
// null key takes its default, an unknown security mode reads as home, unknown shields are
// dropped, and malformed shield or baseline values read as empty. Other wrong types fail.
TOLVA_JSON_DECLARE_CODING(FilterSettings);

}  // namespace tolva
