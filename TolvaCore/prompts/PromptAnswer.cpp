/*
 * Turns the answer to a prompt into a rule for the flow asked about, and defines the answer's JSON
 * coding from a table of three fields.
 */
#include "prompts/PromptAnswer.h"

#include "json/FieldCoding.h"

namespace tolva {

Rule PromptAnswer::rule(const FlowEvent& event, Date createdAt) const {
    // Each call draws a fresh random id, so two rules made from the same answer and flow still
    // differ.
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

namespace {

constexpr auto answerFields = JSON::fields<PromptAnswer>(JSON::field("action", &PromptAnswer::action),
                                                         JSON::field("lifetime", &PromptAnswer::lifetime),
                                                         JSON::field("scope", &PromptAnswer::scope));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::PromptAnswer, answerFields);
