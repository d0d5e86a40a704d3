/*
 * Chooses a flow's destination key once, as a view that the copying form wraps.
 */
#include "naming/HostKeying.h"

#include "flow/FlowEvent.h"
#include "hosts/HostInput.h"
#include "naming/ConnectionFilter.h"

namespace tolva::HostKeying {

std::string key(const FlowEvent& event) {
    std::string storage;
    return std::string(key(event, storage));
}

std::string_view key(const FlowEvent& event, std::string& storage) {
    // Tested before the host, since a look-up's host name would otherwise become the key.
    if (ConnectionFilter::isDNSPort(event.remotePort)) return event.remoteIP;
    if (const auto& host = event.host()) return HostInput::normalizedHost(*host, storage);
    return event.remoteIP;
}

}  // namespace tolva::HostKeying
