#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

enum class Direction { outbound, inbound, both };
// A flow's protocol. UDP-Lite flows count as UDP; ICMP stands for echo requests (pings), which
// have no port.
enum class NetProto { tcp, udp, any, icmp };
enum class Action { allow, deny };

template <>
inline constexpr auto enumCases<Direction> = std::to_array<EnumCase<Direction>>({
    {Direction::outbound, "outbound"},
    {Direction::inbound, "inbound"},
    {Direction::both, "both"},
});

template <>
inline constexpr auto enumCases<NetProto> = std::to_array<EnumCase<NetProto>>({
    {NetProto::tcp, "tcp"},
    {NetProto::udp, "udp"},
    {NetProto::any, "any"},
    {NetProto::icmp, "icmp"},
});

template <>
inline constexpr auto enumCases<Action> = std::to_array<EnumCase<Action>>({
    {Action::allow, "allow"},
    {Action::deny, "deny"},
});

}  // namespace tolva
