#pragma once

#include <array>

#include "foundation/RawValue.h"

namespace tolva {

enum class Direction { outbound, inbound, both };
enum class NetProto { tcp, udp, any };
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
});

template <>
inline constexpr auto enumCases<Action> = std::to_array<EnumCase<Action>>({
    {Action::allow, "allow"},
    {Action::deny, "deny"},
});

}  // namespace tolva
