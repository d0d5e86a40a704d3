#include "flow/FlowEvent.h"

#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<FlowEvent>::encode(const FlowEvent& event) {
    return ObjectWriter()
        .set("id", event.id)
        .set("kind", event.kind)
        .set("timestamp", event.timestamp)
        .set("app", event.app)
        .set("pid", event.pid)
        .setIfPresent("remoteHost", event.remoteHost)
        .setIfPresent("resolvedHost", event.resolvedHost)
        .set("remoteIP", event.remoteIP)
        .set("remotePort", event.remotePort)
        .set("proto", event.proto)
        .set("direction", event.direction)
        .set("bytesIn", event.bytesIn)
        .set("bytesOut", event.bytesOut)
        .setIfPresent("verdict", event.verdict)
        .setIfPresent("matchedRuleID", event.matchedRuleID)
        .setIfPresent("inspection", event.inspection)
        .take();
}

std::expected<FlowEvent, JSON::Error> JSON::Coding<FlowEvent>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return FlowEvent{
            .id = object.required<UUID>("id"),
            .kind = object.required<FlowEvent::Kind>("kind"),
            .timestamp = object.required<Date>("timestamp"),
            .app = object.required<AppIdentity>("app"),
            .pid = object.required<std::int32_t>("pid"),
            .remoteHost = object.optional<std::string>("remoteHost"),
            .resolvedHost = object.optional<std::string>("resolvedHost"),
            .remoteIP = object.required<std::string>("remoteIP"),
            .remotePort = object.required<std::uint16_t>("remotePort"),
            .proto = object.required<NetProto>("proto"),
            .direction = object.required<Direction>("direction"),
            .bytesIn = object.required<std::uint64_t>("bytesIn"),
            .bytesOut = object.required<std::uint64_t>("bytesOut"),
            .verdict = object.optional<Action>("verdict"),
            .matchedRuleID = object.optional<UUID>("matchedRuleID"),
            .inspection = object.optional<InspectionNote>("inspection"),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::FlowEvent);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::FlowEvent>);
