/*
 * Gives `FirewallCommand` its JSON form: a table pairs each payload type of the command's variant
 * with the keys of its fields, and the coding macro at the end works from that table.
 */
#include "orders/FirewallCommand.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

using C = FirewallCommand;

// Entries stand in the order of `Case` and `Kind`. Changing a key string changes the JSON form; a
// shield switch, for one, keeps its shield under "_0" and its state under "on".
constexpr auto commandCases = JSON::cases<C>(
    JSON::caseOf<C::Rule>(JSON::field("action", &C::Rule::action), JSON::field("app", &C::Rule::app),
                          JSON::field("target", &C::Rule::target)),
    JSON::caseOf<C::Level>(JSON::field("_0", &C::Level::level)),
    JSON::caseOf<C::Mode>(JSON::field("_0", &C::Mode::mode)),
    JSON::caseOf<C::KillSwitch>(JSON::field("_0", &C::KillSwitch::on)),
    JSON::caseOf<C::Firewall>(JSON::field("_0", &C::Firewall::on)),
    JSON::caseOf<C::ShieldSwitch>(JSON::field("_0", &C::ShieldSwitch::shield), JSON::field("on", &C::ShieldSwitch::on)),
    JSON::caseOf<C::ChildSafety>(JSON::field("_0", &C::ChildSafety::on)),
    JSON::caseOf<C::SafariOnly>(JSON::field("_0", &C::SafariOnly::on)),
    JSON::caseOf<C::BlockPage>(JSON::field("_0", &C::BlockPage::page), JSON::field("on", &C::BlockPage::on)));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::FirewallCommand, commandCases);
