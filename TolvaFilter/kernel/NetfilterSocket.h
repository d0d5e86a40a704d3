#pragma once

#include <expected>
#include <string>

struct mnl_socket;

namespace tolva {

// A netfilter netlink socket of the caller's network namespace, bound to the multicast `groups`
// (0: none) and with a receive buffer of `receiveBuffer` bytes (0: the default), forced past the
// system's limit where the caller may.
std::expected<mnl_socket*, std::string> openNetfilterSocket(unsigned groups, int receiveBuffer);

}  // namespace tolva
