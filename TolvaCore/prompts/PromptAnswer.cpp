#include "prompts/PromptAnswer.h"

#include "json/JSONCoding.h"

namespace tolva {

Rule PromptAnswer::rule(const FlowEvent& event, Date createdAt) const {
    return Rule{
        .id = UUID::random(),
        .app = event.app,
        .direction = event.direction,
        .remote = scope,
        .port = std::nullopt,
        .proto = NetProto::any,
        .action = action,
        .lifetime = lifetime,
        .enabled = true,
        .createdAt = createdAt,
    };
}

JSON::Value JSON::Coding<PromptAnswer>::encode(const PromptAnswer& answer) {
    return ObjectWriter()
        .set("action", answer.action)
        .set("lifetime", answer.lifetime)
        .set("scope", answer.scope)
        .take();
}

std::expected<PromptAnswer, JSON::Error> JSON::Coding<PromptAnswer>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return PromptAnswer{
            object.required<Action>("action"),
            object.required<Lifetime>("lifetime"),
            object.required<RemoteMatcher>("scope"),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::PromptAnswer);
