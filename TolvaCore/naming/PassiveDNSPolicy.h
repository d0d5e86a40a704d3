#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which host names seen on flows are worth remembering as the name of their remote address.
namespace tolva::PassiveDNSPolicy {

// False for name look-ups themselves, address literals, single-label names, service-discovery
// names ("._"), reverse-lookup names (".arpa") and multicast names (".local"): none of them names
// the server at the address.
bool shouldKeep(std::string_view host, std::uint16_t port);

// "iCloud Private Relay" for the egress hosts of that relay service ("mask…" under the vendor's
// relay zone or its cloud domain), so a company label can say the traffic leaves through it.
std::optional<std::string> privateRelayName(const std::optional<std::string>& host);

}  // namespace tolva::PassiveDNSPolicy
