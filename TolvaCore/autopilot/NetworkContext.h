#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "foundation/RawValue.h"
#include "json/JSON.h"
#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// The network a flow was seen on, without its name: a stable hashed identifier of the Wi-Fi (or
// of the place the user gave it) and a coarse security class.
struct NetworkContext {
    enum class Kind { secured, open, unknown };

    std::optional<std::string> id;  // "wifi-…" or "place-…"; absent when no Wi-Fi name is known
    Kind kind = Kind::unknown;

    // No Wi-Fi name known.
    static const NetworkContext unknown;

    // The context of the Wi-Fi named `wifiName`: identified by the place assigned to it when
    // there is one (even an empty identifier), else by the name; open and weakly encrypted
    // networks are open. No name (or an empty one) is the unknown context.
    static NetworkContext makeID(const std::optional<std::string>& wifiName, const std::optional<std::string>& placeID,
                                 WiFiSecurityLevel security);

    friend bool operator==(const NetworkContext&, const NetworkContext&) = default;
};

template <>
inline constexpr auto enumCases<NetworkContext::Kind> = std::to_array<EnumCase<NetworkContext::Kind>>({
    {NetworkContext::Kind::secured, "secured"},
    {NetworkContext::Kind::open, "open"},
    {NetworkContext::Kind::unknown, "unknown"},
});

TOLVA_JSON_DECLARE_CODING(NetworkContext);

}  // namespace tolva

template <>
struct std::hash<tolva::NetworkContext> {
    std::size_t operator()(const tolva::NetworkContext& context) const noexcept;
};
