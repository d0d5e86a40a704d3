/*
 * Picks a host name from the server name that inspection saw, and ties the note's fields to their
 * JSON keys.
 */
#include "flow/InspectionNote.h"

#include "json/FieldCoding.h"
#include "net/IPAddress.h"

namespace tolva {

std::optional<std::string> InspectionNote::hostName(const std::optional<std::string>& existing) const {
    if (existing || !sni || IPAddress::parse(*sni) || sni->find('.') == std::string::npos) return std::nullopt;
    return sni;
}

namespace {

constexpr auto noteFields = JSON::fields<InspectionNote>(
    JSON::field("sni", &InspectionNote::sni), JSON::field("alpn", &InspectionNote::alpn),
    JSON::field("tlsFingerprint", &InspectionNote::tlsFingerprint),
    JSON::field("httpMethod", &InspectionNote::httpMethod), JSON::field("httpHost", &InspectionNote::httpHost),
    JSON::field("httpPath", &InspectionNote::httpPath), JSON::field("userAgent", &InspectionNote::userAgent),
    JSON::field("dnsQuery", &InspectionNote::dnsQuery), JSON::field("findings", &InspectionNote::findings),
    JSON::field("blockedReason", &InspectionNote::blockedReason));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::InspectionNote, noteFields);
