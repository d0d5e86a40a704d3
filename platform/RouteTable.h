#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::platform {

// The kernel's IPv4 routing table, /proc/net/route: one route a line after a line of column
// names, addresses as the hexadecimal of their four bytes read as a number of this machine.
namespace RouteTable {

inline constexpr const char* kernelTable = "/proc/net/route";

// The gateway of the default route that is up and goes through a gateway, the one of lowest
// metric where there are several (the first of them on a tie), in dotted form; none without one.
std::optional<std::string> defaultGateway(std::string_view table);
// The same for the table in `file`; none when it cannot be read either.
std::optional<std::string> readDefaultGateway(const std::filesystem::path& file = kernelTable);

}  // namespace RouteTable
}  // namespace tolva::platform
