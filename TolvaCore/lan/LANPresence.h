#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lan/ARPTable.h"
#include "lan/LANDevice.h"
#include "lan/PresenceEvent.h"

// How one scan of the neighbour cache updates the known devices, and which joins and leaves
// of watched devices it reports.
namespace tolva::LANPresence {

// A device goes offline once a scan misses it and it was last listed more than this long ago.
inline constexpr double offlineAfter = 150;
// The most devices the map keeps. Devices with private addresses take a new hardware address
// now and then, so without a bound the map would grow with every rotation. Over the bound, the
// devices this scan did not list go first: unwatched before watched, least recently seen first.
inline constexpr std::size_t maxDevices = 512;

using DeviceMap = std::map<std::string, LANDevice, std::less<>>;
using VendorLookup = std::function<OUIVendorLookup::Result(std::string_view mac)>;

struct Update {
    DeviceMap devices;
    // Appearances in entry order, then disappearances.
    std::vector<PresenceEvent> events;
};

// New devices are created online, with their maker looked up once, and report nothing; a
// watched device that comes back reports `appeared`, one that goes offline `disappeared`.
Update merge(DeviceMap devices, std::span<const ARPEntry> entries, const VendorLookup& vendorOf, Date now);

}  // namespace tolva::LANPresence
