/*
 * Folds two stored flags into one mode and back, and ties the settings record to its JSON keys.
 * The mode itself is not stored: mode() derives it from `promptsEnabled` and `defaultAllow`, and
 * setMode() writes those two, so they cannot disagree with it.
 */
#include "settings/FilterSettings.h"

#include "json/FieldCoding.h"

namespace tolva {
// Prompts win over the default: while they are on, the result is alert whatever `defaultAllow`
// says.
FilterSettings::Mode FilterSettings::mode() const {
    if (promptsEnabled) return Mode::alert;
    return defaultAllow ? Mode::silentAllow : Mode::silentDeny;
}

// After silentDeny, choosing alert leaves `defaultAllow` false, so denying remains the fallback
// when nobody can be asked. mode() returns the mode that was set here.
void FilterSettings::setMode(Mode mode) {
    switch (mode) {
        case Mode::alert: promptsEnabled = true; break;
        case Mode::silentAllow:
        case Mode::silentDeny:
            promptsEnabled = false;
            defaultAllow = mode == Mode::silentAllow;
            break;
    }
}

namespace {

// Read tolerantly, so records written by older or newer builds still load (see the header).
constexpr auto settingsFields = JSON::fields<FilterSettings>(
    JSON::field("defaultAllow", &FilterSettings::defaultAllow).orDefault(),
    JSON::field("allowPlatformBinaries", &FilterSettings::allowPlatformBinaries).orDefault(),
    JSON::field("promptDeadline", &FilterSettings::promptDeadline).orDefault(),
    JSON::field("promptsEnabled", &FilterSettings::promptsEnabled).orDefault(),
    JSON::field("activeProfile", &FilterSettings::activeProfile),
    JSON::field("inspection", &FilterSettings::inspection).orDefault(),
    JSON::field("securityLevel", &FilterSettings::securityLevel).orDefaultWhenUnreadable(),
    JSON::field("enforcing", &FilterSettings::enforcing).orDefault(),
    JSON::field("killSwitch", &FilterSettings::killSwitch).orDefault(),
    JSON::field("ipBlocklist", &FilterSettings::ipBlocklist).orDefault(),
    JSON::field("threatDomains", &FilterSettings::threatDomains).orDefault(),
    JSON::field("threatIPs", &FilterSettings::threatIPs).orDefault(),
    JSON::field<JSON::KnownCasesOnly>("shields", &FilterSettings::shields).orDefaultWhenUnreadable(),
    JSON::field("safariOnly", &FilterSettings::safariOnly).orDefault(),
    JSON::field("agentBaselines", &FilterSettings::agentBaselines).orDefaultWhenUnreadable());

}  // namespace

}  // namespace tolva

// A member missing from the table is not carried by the record's JSON, so a new setting needs an
// entry there as well.
TOLVA_JSON_DEFINE_CODING(tolva::FilterSettings, settingsFields);
