#include "rules/Rule.h"

#include "foundation/Hashing.h"
#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<PortRange>::encode(const PortRange& range) {
    return Value::array({encodeValue(range.lower), encodeValue(range.upper)});
}

std::expected<PortRange, JSON::Error> JSON::Coding<PortRange>::decode(const Value& value) {
    return decoding([&] {
        const auto bounds = decodeValue<std::vector<std::uint16_t>>(value);
        if (bounds.size() != 2) fail("A port range holds exactly two numbers.");
        if (bounds[0] > bounds[1]) fail("Range requires lowerBound <= upperBound");
        return PortRange{bounds[0], bounds[1]};
    });
}

JSON::Value JSON::Coding<Rule>::encode(const Rule& rule) {
    return ObjectWriter()
        .set("id", rule.id)
        .setIfPresent("app", rule.app)
        .set("direction", rule.direction)
        .set("remote", rule.remote)
        .setIfPresent("port", rule.port)
        .set("proto", rule.proto)
        .set("action", rule.action)
        .set("lifetime", rule.lifetime)
        .set("enabled", rule.enabled)
        .set("createdAt", rule.createdAt)
        .setIfPresent("note", rule.note)
        .setIfPresent("profile", rule.profile)
        .setIfPresent("group", rule.group)
        .setIfPresent("schedule", rule.schedule)
        .setIfPresent("quickFlag", rule.quickFlag)
        .take();
}

std::expected<Rule, JSON::Error> JSON::Coding<Rule>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return Rule{
            .id = object.required<UUID>("id"),
            .app = object.optional<AppIdentity>("app"),
            .direction = object.required<Direction>("direction"),
            .remote = object.required<RemoteMatcher>("remote"),
            .port = object.optional<PortRange>("port"),
            .proto = object.required<NetProto>("proto"),
            .action = object.required<Action>("action"),
            .lifetime = object.required<Lifetime>("lifetime"),
            .enabled = object.required<bool>("enabled"),
            .createdAt = object.required<Date>("createdAt"),
            .note = object.optional<std::string>("note"),
            .profile = object.optional<std::string>("profile"),
            .group = object.optional<std::string>("group"),
            .schedule = object.optional<RuleSchedule>("schedule"),
            .quickFlag = object.optional<bool>("quickFlag"),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::PortRange);
TOLVA_JSON_INSTANTIATE(tolva::Rule);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::Rule>);

std::size_t std::hash<tolva::Rule>::operator()(const tolva::Rule& rule) const noexcept {
    std::size_t seed = 0;
    tolva::hashCombine(seed, rule.id);
    tolva::hashCombine(seed, rule.app);
    tolva::hashCombine(seed, rule.direction);
    tolva::hashCombine(seed, rule.remote);
    tolva::hashCombine(seed, rule.port);
    tolva::hashCombine(seed, rule.proto);
    tolva::hashCombine(seed, rule.action);
    tolva::hashCombine(seed, rule.lifetime);
    tolva::hashCombine(seed, rule.enabled);
    tolva::hashCombine(seed, rule.createdAt);
    tolva::hashCombine(seed, rule.note);
    tolva::hashCombine(seed, rule.profile);
    tolva::hashCombine(seed, rule.group);
    tolva::hashCombine(seed, rule.schedule);
    tolva::hashCombine(seed, rule.quickFlag);
    return seed;
}
