/*
 * Defines how places and application settings are written to and read from JSON, and how a place
 * is hashed. Two constant tables pair each stored key with a member, and the macros after the
 * namespace attach each table to its type. Coding the settings also uses the table for places,
 * because `profiles` is a list of them.
 */
#include "rules/AppSettings.h"

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace sentora {
namespace {

using tolva::JSON::field;

constexpr auto profileFields =
    tolva::JSON::fields<ProfileConfig>(field("name", &ProfileConfig::name), field("ssids", &ProfileConfig::ssids),
                                       field("securityLevel", &ProfileConfig::securityLevel));

// The strings are the stored format. Renaming one makes values saved under the old key read as
// defaults: a saved "autopilot" of true would come back false. A new member needs a line here, or
// it is not stored.
constexpr auto appSettingsFields = tolva::JSON::fields<AppSettings>(
    field("profiles", &AppSettings::profiles).orDefault(),
    field("autoSwitchProfiles", &AppSettings::autoSwitchProfiles).orDefault(),
    field("autopilot", &AppSettings::autopilot).orDefault(), field("aiEnabled", &AppSettings::aiEnabled).orDefault(),
    field("threatIntelEnabled", &AppSettings::threatIntelEnabled).orDefault(),
    field("autoBlockThreats", &AppSettings::autoBlockThreats).orDefault(),
    field("showRatesInMenuBar", &AppSettings::showRatesInMenuBar).orDefault(),
    field("wifiSecurityCheckEnabled", &AppSettings::wifiSecurityCheckEnabled).orDefault(),
    field("autoCoffeeShopOnInsecureWifi", &AppSettings::autoCoffeeShopOnInsecureWifi).orDefault(),
    field("lanNameLookup", &AppSettings::lanNameLookup).orDefault(),
    field("firewallEnabled", &AppSettings::firewallEnabled).orDefault(),
    field("onboardingDone", &AppSettings::onboardingDone).orDefault(),
    field("downloadLogos", &AppSettings::downloadLogos).orDefault(),
    field("geoUpdates", &AppSettings::geoUpdates).orDefault(),
    field("reverseLookups", &AppSettings::reverseLookups).orDefault(), field("home", &AppSettings::home).orDefault(),
    field("flowLogEnabled", &AppSettings::flowLogEnabled).orDefault(),
    field("autoRotate", &AppSettings::autoRotate).orDefault(), field("blocklist", &AppSettings::blocklist).orDefault());

}  // namespace
}  // namespace sentora

TOLVA_JSON_DEFINE_CODING(sentora::ProfileConfig, sentora::profileFields);
TOLVA_JSON_DEFINE_CODING(sentora::AppSettings, sentora::appSettingsFields);

// Covers the same three members as the defaulted equality, so equal places hash alike. Order
// counts in both: the same networks listed in another order make a different place.
std::size_t std::hash<sentora::ProfileConfig>::operator()(const sentora::ProfileConfig& place) const noexcept {
    std::size_t seed = std::hash<std::string>{}(place.name);
    tolva::hashCombine(seed, place.ssids.size());
    for (const auto& ssid : place.ssids) tolva::hashCombine(seed, ssid);
    // Whether a mode is set is mixed in by itself, which keeps "no mode" distinct in the input
    // from any raw value; the value is read only when present.
    tolva::hashCombine(seed, place.securityLevel.has_value());
    if (place.securityLevel) tolva::hashCombine(seed, tolva::rawValue(*place.securityLevel));
    return seed;
}
