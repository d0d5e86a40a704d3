/*
 * Checks how a device on the local network gets its kind and its displayed name. The classifier
 * tries the gateway flag, then keywords in the host name, then the vendor, and stops at the first
 * answer. LANDevice puts the user's own choices above these: a kind set by the user wins over the
 * classifier, and a non-empty label wins over any derived name.
 */
#include <gtest/gtest.h>

#include <string>

#include "lan/DeviceClassifier.h"
#include "lan/LANDevice.h"

namespace tolva {
namespace {

using Vendor = OUIVendorLookup::Result;

TEST(DeviceClassifier, FirstRowWithAKeywordDecides) {
    struct Case {
        std::optional<std::string_view> hostname;
        Vendor vendor;
        bool gateway;
        DeviceKind kind;
    };
    // Several names contain keywords of more than one kind, so these cases fix the order of the
    // rows as well as the keywords. The vendor is consulted only when the name decides nothing:
    // "nas" gives no kind, and Espressif then makes it smartHome.
    const Case cases[] = {
        {"Living-Room-TV.local", Vendor::unknown(), false, DeviceKind::tv},  // "-tv"
        {"mytv", Vendor::unknown(), false, DeviceKind::tv},                  // read as "mytv."
        {"MacBook-Pro.lan", Vendor::unknown(), false, DeviceKind::laptop},
        {"galaxy-tab-s8", Vendor::unknown(), false, DeviceKind::tablet},  // tablet before phone
        {"androidtv", Vendor::unknown(), false, DeviceKind::tv},          // tv before phone
        {"canon-camera", Vendor::unknown(), false, DeviceKind::printer},  // printer before camera
        {"echo-dot", Vendor::known("Amazon Technologies Inc."), false, DeviceKind::speaker},
        {std::nullopt, Vendor::known("Raspberry Pi Trading Ltd"), false, DeviceKind::board},
        {"nas", Vendor::known("Espressif Inc."), false, DeviceKind::smartHome},  // the name says nothing
        {std::nullopt, Vendor::known("Seiko Epson Corporation"), false, DeviceKind::printer},
        {std::nullopt, Vendor::known("Acme Widgets"), false, DeviceKind::unknown},
        {std::nullopt, Vendor::locallyAdministered(), false, DeviceKind::unknown},
        {"iphone", Vendor::known("Sonos, Inc."), true, DeviceKind::router},  // the gateway is a router
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceClassifier::classify(c.hostname, c.vendor, c.gateway), c.kind) << c.hostname.value_or("-");
    }
    EXPECT_EQ(DeviceClassifier::fromVendor("tcl king electrical"), DeviceKind::tv);
    // The keyword tables are in lower case and this function does not convert its input; classify
    // accepts mixed case, as "MacBook-Pro.lan" shows.
    EXPECT_EQ(DeviceClassifier::fromHostname("Printer"), std::nullopt);  // callers lower-case first
}

// Builds a device with a fixed hardware address, so that a test can recognise when the name has
// fallen through to the last resort.
LANDevice device(std::optional<std::string> hostname, Vendor vendor = Vendor::unknown()) {
    LANDevice d;
    d.mac = "00:1B:2C:0D:0E:0F";
    d.hostname = std::move(hostname);
    d.vendor = std::move(vendor);
    return d;
}

TEST(LANDevice, DisplayNameFallsFromLabelToHostToMakerToAddress) {
    // A host name is cleaned first: one local suffix goes, hyphens become spaces and the ends are
    // trimmed. If only a number or an address is left, it says nothing to a reader and the maker
    // is used. "20.local" becomes "20", has no known maker, and so ends at the hardware address.
    const std::pair<LANDevice, std::string> cases[] = {
        {device("Living-Room-TV.local"), "Living Room TV"},
        {device("MacBook-Pro.lan"), "MacBook Pro"},
        {device("printer.LOCAL"), "printer"},
        {device("nas.home.lan"), "nas.home"},  // one suffix only
        {device("192.168.1.5", Vendor::known("Sonos, Inc.")), "Sonos, Inc."},
        {device("20.local"), "00:1B:2C:0D:0E:0F"},
        {device("٣٤.lan"), "00:1B:2C:0D:0E:0F"},  // any numeric characters
        {device(" -router- "), "router"},
        {device(std::nullopt, Vendor::locallyAdministered()), "00:1B:2C:0D:0E:0F"},
    };
    for (const auto& [d, name] : cases) EXPECT_EQ(d.displayName(), name) << d.hostname.value_or("-");

    LANDevice labelled = device("office-printer.local");
    labelled.label = "";
    EXPECT_EQ(labelled.displayName(), "office printer");  // an empty label hides nothing
    labelled.label = " ";
    // Only an empty label counts as unset; a single space is shown as it is.
    EXPECT_EQ(labelled.displayName(), " ");
    // Nothing remains once the suffix is removed, so the result is absent instead of an empty
    // name.
    EXPECT_EQ(LANDevice::cleanHostname(".local"), std::nullopt);
}

// The gateway flag beats the host name "iphone", and the user's choice then beats the gateway
// flag.
TEST(LANDevice, UserKindOverridesEvenTheGateway) {
    LANDevice d = device("iphone");
    d.isGateway = true;
    EXPECT_EQ(d.kind(), DeviceKind::router);
    d.userKind = DeviceKind::console;
    EXPECT_EQ(d.kind(), DeviceKind::console);
}

TEST(DeviceKind, RawTextsInDeclaredOrder) {
    EXPECT_EQ(allCases<DeviceKind>().size(), 13u);
    EXPECT_EQ(allCases<DeviceKind>().front(), DeviceKind::desktop);
    EXPECT_EQ(rawValue(DeviceKind::smartHome), "smartHome");
    // Raw texts are matched with their exact case, so a changed spelling is not recognised when it
    // is read back.
    EXPECT_EQ(fromRawValue<DeviceKind>("smarthome"), std::nullopt);
}

}  // namespace
}  // namespace tolva
