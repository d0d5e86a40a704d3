/*
 * Defines the JSON coding of a prompt request through a table that pairs each JSON name with its
 * member.
 */
#include "prompts/PromptRequest.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto requestFields = JSON::fields<PromptRequest>(JSON::field("flow", &PromptRequest::flow),
                                                           JSON::field("deadline", &PromptRequest::deadline));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::PromptRequest, requestFields);
