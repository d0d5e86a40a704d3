/*
 * Ties the members of a sighting to their JSON keys; the security level is stored as its raw
 * integer through its own coding.
 */
#include "wifi/WiFiSighting.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto sightingFields = JSON::fields<WiFiSighting>(
    JSON::field("bssid", &WiFiSighting::bssid), JSON::field("security", &WiFiSighting::security),
    JSON::field("firstSeen", &WiFiSighting::firstSeen), JSON::field("lastSeen", &WiFiSighting::lastSeen));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::WiFiSighting, sightingFields);
