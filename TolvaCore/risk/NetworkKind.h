#pragma once

#include <array>
#include <optional>
#include <string>

#include "foundation/RawValue.h"

namespace tolva {

// What kind of network a destination lives on, judged from the name of the organisation that
// owns its address block.
enum class NetworkKind { hosting, cloud, cdn, vpnProxy, tor, isp, unknown };

template <>
inline constexpr auto enumCases<NetworkKind> = std::to_array<EnumCase<NetworkKind>>({
    {NetworkKind::hosting, "hosting"},
    {NetworkKind::cloud, "cloud"},
    {NetworkKind::cdn, "cdn"},
    {NetworkKind::vpnProxy, "vpnProxy"},
    {NetworkKind::tor, "tor"},
    {NetworkKind::isp, "isp"},
    {NetworkKind::unknown, "unknown"},
});

// The kind of a destination's network (NetworkKind.classify): a Tor exit is `tor` whatever its
// owner; otherwise the first keyword list (VPN, CDN, hosting, cloud, internet provider) with a
// keyword inside the lower-cased owner name decides.
NetworkKind classifyNetwork(const std::optional<std::string>& ownerName, bool isTorExit);

// The kind's user-visible title ("Hosting / datacenter"), localized.
std::string title(NetworkKind kind);

}  // namespace tolva
