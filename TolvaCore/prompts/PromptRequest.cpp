#include "prompts/PromptRequest.h"

#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<PromptRequest>::encode(const PromptRequest& request) {
    return ObjectWriter().set("flow", request.flow).set("deadline", request.deadline).take();
}

std::expected<PromptRequest, JSON::Error> JSON::Coding<PromptRequest>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return PromptRequest{object.required<FlowEvent>("flow"), object.required<Date>("deadline")};
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::PromptRequest);
