#pragma once

#include <string>
#include <string_view>

namespace tolva {
struct FlowEvent;
}

// The destination under which the connection store merges the events of one app.
namespace tolva::HostKeying {

// A name look-up is keyed by its resolver's address, whatever name it asked for, so that one
// process's look-ups make one row; other flows by their normalised host name, else the resolved
// name, else the remote address.
std::string key(const FlowEvent& event);
// The same without a copy where the event's own text already is the key; a normalised name is
// kept in `storage`. Valid while the event and `storage` are.
std::string_view key(const FlowEvent& event, std::string& storage);

}  // namespace tolva::HostKeying
