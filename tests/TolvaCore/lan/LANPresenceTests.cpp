/*
 * Feeds LANPresence::merge a map of known devices, one ARP scan and a time, and checks the new map
 * and the presence events it returns. What one scan leaves behind reaches the next only through
 * the returned map, which a test passes back in when it needs a second scan. Times are counted
 * from a fixed date, so the offline limit and the dropping order are checked to the second without
 * waiting. CountingVendors stands in for the vendor table and shows how often merge asks it.
 */
#include <gtest/gtest.h>

#include <string>

#include "lan/LANPresence.h"

namespace tolva {
namespace {

using Vendor = OUIVendorLookup::Result;
using LANPresence::DeviceMap;

constexpr Date start{1'700'000'000};

// Counts its calls, so a test sees that known devices are not looked up again.
struct CountingVendors {
    int calls = 0;
    // The returned function points back to this object, so the object must outlive each merge that
    // uses it. The count runs on over several merges.
    LANPresence::VendorLookup function() {
        return [this](std::string_view) {
            ++calls;
            return Vendor::known("Maker");
        };
    }
};

LANDevice known(std::string mac, bool watched, bool online, Date lastSeen) {
    LANDevice d;
    d.mac = std::move(mac);
    d.ip = "10.0.0.1";
    d.watched = watched;
    d.online = online;
    d.firstSeen = d.lastSeen = lastSeen;
    return d;
}

TEST(LANPresence, NewDevicesAreCreatedOnlineWithoutEvents) {
    CountingVendors vendors;
    // Both entries carry the same hardware address, so they must end as one device with one vendor
    // lookup.
    const std::vector<ARPEntry> scan = {{"10.0.0.5", "00:11:22:33:44:55"}, {"10.0.0.6", "00:11:22:33:44:55"}};
    const auto update = LANPresence::merge({}, scan, vendors.function(), start);
    ASSERT_EQ(update.devices.size(), 1u);
    const LANDevice& d = update.devices.at("00:11:22:33:44:55");
    EXPECT_EQ(d.ip, "10.0.0.6");  // the later entry wins
    EXPECT_EQ(d.vendor, Vendor::known("Maker"));
    EXPECT_TRUE(d.online);
    EXPECT_FALSE(d.watched);
    EXPECT_EQ(d.firstSeen, start);
    EXPECT_TRUE(update.events.empty());
    EXPECT_EQ(vendors.calls, 1);
}

TEST(LANPresence, WatchedDeviceAppearsOnceWhenItComesBack) {
    CountingVendors vendors;
    // A remembered device, rebuilt offline at start.
    DeviceMap devices{{"AA:00:00:00:00:01", known("AA:00:00:00:00:01", true, false, Date::distantPast())}};
    // With the address emptied, the one checked in the event below can only have come from the
    // scan.
    devices.at("AA:00:00:00:00:01").ip.clear();
    const std::vector<ARPEntry> scan = {{"10.0.0.9", "AA:00:00:00:00:01"}, {"10.0.0.9", "AA:00:00:00:00:01"}};
    auto update = LANPresence::merge(devices, scan, vendors.function(), start);
    ASSERT_EQ(update.events.size(), 1u);  // listed twice, one event
    EXPECT_EQ(update.events[0].kind(), PresenceEvent::Kind::appeared);
    EXPECT_TRUE(update.events[0].device().online);
    EXPECT_EQ(update.events[0].device().ip, "10.0.0.9");
    // The event holds the device as it stands after the merge, already online and with its new
    // address.
    EXPECT_EQ(update.events[0].device(), update.devices.at("AA:00:00:00:00:01"));
    EXPECT_EQ(update.devices.at("AA:00:00:00:00:01").firstSeen, Date::distantPast());  // kept

    // The device is online in the returned map, so being seen again is no change and gives no
    // event.
    update = LANPresence::merge(update.devices, scan, vendors.function(), start.addingSeconds(60));
    EXPECT_TRUE(update.events.empty());
    EXPECT_EQ(vendors.calls, 0);
}

TEST(LANPresence, MissedDevicesGoOfflineAfterMoreThan150Seconds) {
    CountingVendors vendors;
    const DeviceMap devices{
        {"AA:00:00:00:00:01", known("AA:00:00:00:00:01", true, true, start)},
        {"AA:00:00:00:00:02", known("AA:00:00:00:00:02", false, true, start)},
    };
    // Exactly 150 seconds of silence still count as online; the limit must be passed, as 151 does
    // below.
    auto update = LANPresence::merge(devices, {}, vendors.function(), start.addingSeconds(150));
    EXPECT_TRUE(update.events.empty());
    EXPECT_TRUE(update.devices.at("AA:00:00:00:00:01").online);

    // Starts again from the original map, not from the result above, so the silence is 151 seconds
    // for both devices.
    update = LANPresence::merge(devices, {}, vendors.function(), start.addingSeconds(151));
    ASSERT_EQ(update.events.size(), 1u);  // the unwatched one leaves silently
    EXPECT_EQ(update.events[0], PresenceEvent::disappeared(update.devices.at("AA:00:00:00:00:01")));
    EXPECT_FALSE(update.events[0].device().online);
    EXPECT_FALSE(update.devices.at("AA:00:00:00:00:02").online);
    // Going offline keeps the time of the last sighting and does not replace it with the time of
    // the merge.
    EXPECT_EQ(update.devices.at("AA:00:00:00:00:02").lastSeen, start);

    // Appearances come first, in entry order.
    DeviceMap mixed = devices;
    // Device 01 is now offline but listed, so it appears; 03 has been silent for 200 seconds, so
    // it disappears; 02 goes offline too but is unwatched. That makes two events from three
    // changes.
    mixed.at("AA:00:00:00:00:01").online = false;
    mixed.emplace("AA:00:00:00:00:03", known("AA:00:00:00:00:03", true, true, start));
    update = LANPresence::merge(mixed, std::vector<ARPEntry>{{"10.0.0.1", "AA:00:00:00:00:01"}}, vendors.function(),
                                start.addingSeconds(200));
    ASSERT_EQ(update.events.size(), 2u);
    EXPECT_EQ(update.events[0].kind(), PresenceEvent::Kind::appeared);
    EXPECT_EQ(update.events[1].device().mac, "AA:00:00:00:00:03");
}

std::string macNumber(std::size_t n) {
    char mac[18];
    // The number fills the last two octets: 258 gives DA:00:00:00:01:02, which is 17 characters
    // and the terminator. Numbers from 65536 on would repeat earlier addresses.
    std::snprintf(mac, sizeof mac, "DA:00:00:00:%02zX:%02zX", (n >> 8) & 0xFF, n & 0xFF);
    return mac;
}

// Private addresses rotate: every scan may bring a new one. The map stays bounded, and what goes
// first is what matters least.
TEST(LANPresence, TheMapStaysBoundedDroppingTheLeastUsefulFirst) {
    CountingVendors vendors;
    DeviceMap devices;
    const Date old = start.addingSeconds(-86400);
    devices.emplace("AA:00:00:00:00:01", known("AA:00:00:00:00:01", true, false, Date::distantPast()));
    for (std::size_t n = 0; n < LANPresence::maxDevices + 100; ++n) {
        // Device n was last seen n seconds after the oldest time, so a lower number means an older
        // device.
        devices.emplace(macNumber(n), known(macNumber(n), false, false, old.addingSeconds(static_cast<double>(n))));
    }
    // The numbered devices exceed the limit by 100, and the watched one and the new one make it
    // 102. Number 0 is the oldest but is listed here, so numbers 1 to 102 must go and 103 is the
    // first to stay.
    const std::vector<ARPEntry> scan = {{"10.0.0.2", macNumber(0)}, {"10.0.0.3", "BB:00:00:00:00:01"}};
    const auto update = LANPresence::merge(devices, scan, vendors.function(), start);
    EXPECT_EQ(update.devices.size(), LANPresence::maxDevices);
    EXPECT_TRUE(update.devices.contains("AA:00:00:00:00:01"));  // watched, though seen longest ago
    EXPECT_TRUE(update.devices.contains(macNumber(0)));         // listed by this scan
    EXPECT_TRUE(update.devices.contains("BB:00:00:00:00:01"));
    EXPECT_FALSE(update.devices.contains(macNumber(1)));  // the oldest unseen unwatched ones went
    EXPECT_FALSE(update.devices.contains(macNumber(102)));
    EXPECT_TRUE(update.devices.contains(macNumber(103)));
    EXPECT_TRUE(update.devices.contains(macNumber(LANPresence::maxDevices + 99)));
}

}  // namespace
}  // namespace tolva
