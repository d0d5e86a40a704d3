/*
 * Applies one scan to the map of known devices. merge first marks the listed devices online, then
 * takes overdue ones offline, and prunes last, so a watched device that times out in this scan is
 * reported before it can be dropped. The map comes in by value and goes back in the result.
 */
#include "lan/LANPresence.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace tolva::LANPresence {
namespace {

// With 515 devices, up to three unseen ones go. Listed devices are not candidates, so the map
// stays above the bound when a scan alone lists more than that.
void pruneBeyondBound(DeviceMap& devices, const std::set<std::string, std::less<>>& seen) {
    if (devices.size() <= maxDevices) return;
    std::vector<const LANDevice*> unseen;
    for (const auto& [mac, device] : devices) {
        if (!seen.contains(mac)) unseen.push_back(&device);
    }
    std::ranges::sort(unseen, [](const LANDevice* a, const LANDevice* b) {
        // false sorts before true, which puts unwatched devices first; the address settles equal
        // times, so the order does not depend on chance.
        return std::tie(a->watched, a->lastSeen, a->mac) < std::tie(b->watched, b->lastSeen, b->mac);
    });
    std::vector<std::string> dropped;
    for (const LANDevice* device : unseen) {
        if (devices.size() - dropped.size() <= maxDevices) break;
        dropped.push_back(device->mac);
    }
    for (const auto& mac : dropped) devices.erase(mac);
}

}  // namespace

Update merge(DeviceMap devices, std::span<const ARPEntry> entries, const VendorLookup& vendorOf, Date now) {
    std::set<std::string, std::less<>> seen;
    std::vector<PresenceEvent> events;
    for (const auto& entry : entries) {
        seen.insert(entry.mac);
        if (const auto found = devices.find(entry.mac); found != devices.end()) {
            LANDevice& device = found->second;
            device.ip = entry.ip;
            device.lastSeen = now;
            // Read before online is overwritten. An address listed twice in one scan finds it
            // already true the second time, so it reports at most one appearance, and the later ip
            // stays.
            const bool wasOnline = device.online;
            device.online = true;
            if (!wasOnline && device.watched) events.push_back(PresenceEvent::appeared(device));
            continue;
        }
        LANDevice device;
        device.mac = entry.mac;
        device.ip = entry.ip;
        device.vendor = vendorOf(entry.mac);
        device.firstSeen = now;
        device.lastSeen = now;
        device.online = true;
        devices.emplace(entry.mac, std::move(device));
    }
    for (auto& [mac, device] : devices) {
        // The comparison is strict: a device last seen 150 seconds ago stays online, one at 151
        // does not.
        if (!device.online || seen.contains(mac) || !(now.secondsSince(device.lastSeen) > offlineAfter)) continue;
        device.online = false;
        if (device.watched) events.push_back(PresenceEvent::disappeared(device));
    }
    pruneBeyondBound(devices, seen);
    return {std::move(devices), std::move(events)};
}

}  // namespace tolva::LANPresence
