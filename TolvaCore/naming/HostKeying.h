#pragma once

#include <string>

namespace tolva {
struct FlowEvent;
}

// The destination under which the connection store merges the events of one app.
namespace tolva::HostKeying {

// A name look-up is keyed by its resolver's address, whatever name it asked for, so that one
// process's look-ups make one row; other flows by their normalised host name, else the resolved
// name, else the remote address.
std::string key(const FlowEvent& event);

}  // namespace tolva::HostKeying
