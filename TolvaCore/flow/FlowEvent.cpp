/*
 * Ties each field of a flow event to its JSON key in one table, from which the coding is defined
 * for single events and instantiated for vectors of them.
 */
#include "flow/FlowEvent.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

// Keys are spelled apart from the members, so a member can be renamed freely, but a changed key no
// longer matches JSON written with the old one.
constexpr auto eventFields = JSON::fields<FlowEvent>(
    JSON::field("id", &FlowEvent::id), JSON::field("kind", &FlowEvent::kind),
    JSON::field("timestamp", &FlowEvent::timestamp), JSON::field("app", &FlowEvent::app),
    JSON::field("pid", &FlowEvent::pid), JSON::field("remoteHost", &FlowEvent::remoteHost),
    JSON::field("resolvedHost", &FlowEvent::resolvedHost), JSON::field("remoteIP", &FlowEvent::remoteIP),
    JSON::field("remotePort", &FlowEvent::remotePort), JSON::field("proto", &FlowEvent::proto),
    JSON::field("direction", &FlowEvent::direction), JSON::field("bytesIn", &FlowEvent::bytesIn),
    JSON::field("bytesOut", &FlowEvent::bytesOut), JSON::field("verdict", &FlowEvent::verdict),
    JSON::field("matchedRuleID", &FlowEvent::matchedRuleID), JSON::field("inspection", &FlowEvent::inspection));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::FlowEvent, eventFields);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::FlowEvent>);
