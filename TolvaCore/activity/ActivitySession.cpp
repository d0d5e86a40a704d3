/*
 * Gives the session record its JSON form through a table that pairs each key with a member.
 */
#include "activity/ActivitySession.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

// The quoted names are the JSON keys, independent of the member names; changing one means older
// JSON no longer matches it.
constexpr auto sessionFields = JSON::fields<ActivitySession>(
    JSON::field("profile", &ActivitySession::profile), JSON::field("start", &ActivitySession::start),
    JSON::field("end", &ActivitySession::end), JSON::field("previousProfile", &ActivitySession::previousProfile),
    JSON::field("previousAutopilot", &ActivitySession::previousAutopilot),
    JSON::field("previousPromptsEnabled", &ActivitySession::previousPromptsEnabled),
    JSON::field("previousDefaultAllow", &ActivitySession::previousDefaultAllow),
    JSON::field("ranFocusShortcut", &ActivitySession::ranFocusShortcut));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::ActivitySession, tolva::sessionFields);
