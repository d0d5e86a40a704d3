#include "inspection/InspectionNote.h"

#include "json/JSONCoding.h"
#include "net/IPAddress.h"

namespace tolva {

std::optional<std::string> InspectionNote::hostName(const std::optional<std::string>& existing) const {
    if (existing || !sni || IPAddress::parse(*sni) || sni->find('.') == std::string::npos) return std::nullopt;
    return sni;
}

JSON::Value JSON::Coding<InspectionNote>::encode(const InspectionNote& note) {
    return ObjectWriter()
        .setIfPresent("sni", note.sni)
        .setIfPresent("alpn", note.alpn)
        .setIfPresent("tlsFingerprint", note.tlsFingerprint)
        .setIfPresent("httpMethod", note.httpMethod)
        .setIfPresent("httpHost", note.httpHost)
        .setIfPresent("httpPath", note.httpPath)
        .setIfPresent("userAgent", note.userAgent)
        .setIfPresent("dnsQuery", note.dnsQuery)
        .set("findings", note.findings)
        .setIfPresent("blockedReason", note.blockedReason)
        .take();
}

std::expected<InspectionNote, JSON::Error> JSON::Coding<InspectionNote>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return InspectionNote{
            .sni = object.optional<std::string>("sni"),
            .alpn = object.optional<std::string>("alpn"),
            .tlsFingerprint = object.optional<std::string>("tlsFingerprint"),
            .httpMethod = object.optional<std::string>("httpMethod"),
            .httpHost = object.optional<std::string>("httpHost"),
            .httpPath = object.optional<std::string>("httpPath"),
            .userAgent = object.optional<std::string>("userAgent"),
            .dnsQuery = object.optional<std::string>("dnsQuery"),
            .findings = object.required<std::vector<std::string>>("findings"),
            .blockedReason = object.optional<std::string>("blockedReason"),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::InspectionNote);
