/*
 * Guesses a device type by looking for known fragments in two lower-case texts. Both tables go
 * through firstMatch, which walks the rows in order and accepts a fragment at any position.
 * classify tries the gateway flag, then the host name, then the maker, moving on only when a step
 * gives nothing. The rows hold mere spans over the keyword arrays, so those arrays must live as
 * long as the tables.
 */
#include "lan/DeviceClassifier.h"

#include <array>
#include <string>

#include "foundation/Unicode.h"

namespace tolva::DeviceClassifier {
namespace {

using namespace std::string_view_literals;

constexpr auto laptopNames =
    std::to_array({"macbook"sv, "laptop"sv, "notebook"sv, "thinkpad"sv, "zenbook"sv, "chromebook"sv});
constexpr auto desktopNames =
    std::to_array({"imac"sv, "mac-mini"sv, "macmini"sv, "mac-studio"sv, "macstudio"sv, "mac-pro"sv, "desktop"sv});
constexpr auto tabletNames = std::to_array({"ipad"sv, "galaxy-tab"sv, "galaxytab"sv, "tablet"sv, "kindle"sv});
// A bare "tv" would match inside unrelated words, so the short forms need a hyphen or a dot beside
// it.
constexpr auto tvNames =
    std::to_array({"appletv"sv, "apple-tv"sv, "webostv"sv, "bravia"sv, "roku"sv, "chromecast"sv, "firetv"sv,
                   "fire-tv"sv, "androidtv"sv, "smarttv"sv, "-tv"sv, "tv-"sv, "tv."sv});
constexpr auto speakerNames =
    std::to_array({"homepod"sv, "sonos"sv, "echo"sv, "speaker"sv, "nest-mini"sv, "google-home"sv});
constexpr auto phoneNames = std::to_array(
    {"iphone"sv, "galaxy"sv, "pixel"sv, "android"sv, "oneplus"sv, "redmi"sv, "xiaomi"sv, "huawei-p"sv, "phone"sv});
constexpr auto printerNames =
    std::to_array({"printer"sv, "officejet"sv, "laserjet"sv, "deskjet"sv, "epson"sv, "brother"sv, "canon"sv});
constexpr auto consoleNames = std::to_array({"xbox"sv, "playstation"sv, "ps4"sv, "ps5"sv, "nintendo"sv});
constexpr auto cameraNames = std::to_array({"camera"sv, "doorbell"sv, "cam-"sv, "-cam"sv});
constexpr auto boardNames = std::to_array({"raspberrypi"sv, "raspberry"sv});
constexpr auto routerNames = std::to_array(
    {"livebox"sv, "freebox"sv, "bbox"sv, "fritz"sv, "router"sv, "gateway"sv, "unifi"sv, "eero"sv, "orbi"sv});

// Moving a row can change results: "androidtv" also contains the phone keyword "android" and is a
// tv only because that row comes first. No row gives smartHome, so a host name never leads to that
// kind.
constexpr std::array hostnameRows = {
    KeywordRow{DeviceKind::laptop, laptopNames},   KeywordRow{DeviceKind::desktop, desktopNames},
    KeywordRow{DeviceKind::tablet, tabletNames},   KeywordRow{DeviceKind::tv, tvNames},
    KeywordRow{DeviceKind::speaker, speakerNames}, KeywordRow{DeviceKind::phone, phoneNames},
    KeywordRow{DeviceKind::printer, printerNames}, KeywordRow{DeviceKind::console, consoleNames},
    KeywordRow{DeviceKind::camera, cameraNames},   KeywordRow{DeviceKind::board, boardNames},
    KeywordRow{DeviceKind::router, routerNames},
};

constexpr auto speakerMakers = std::to_array({"sonos"sv, "bose"sv});
constexpr auto tvMakers = std::to_array({"roku"sv, "vizio"sv, "hisense"sv, "tcl king"sv, "tp vision"sv});
constexpr auto boardMakers = std::to_array({"raspberry pi"sv});
constexpr auto smartHomeMakers =
    std::to_array({"espressif"sv, "tuya"sv, "shelly"sv, "signify"sv, "philips lighting"sv, "ecobee"sv, "nest labs"sv,
                   "wiz connected"sv, "lifx"sv, "meross"sv, "sonoff"sv, "itead"sv});
constexpr auto printerMakers = std::to_array(
    {"seiko epson"sv, "brother industries"sv, "hewlett packard"sv, "canon inc"sv, "lexmark"sv, "kyocera"sv, "xerox"sv});
constexpr auto consoleMakers = std::to_array({"nintendo"sv, "sony interactive"sv});
// The longer form avoids chance hits: "ring" alone would also be found in "engineering".
constexpr auto cameraMakers =
    std::to_array({"hangzhou hikvision"sv, "dahua"sv, "arlo"sv, "ring llc"sv, "wyze"sv, "reolink"sv});
constexpr auto routerMakers = std::to_array({"ubiquiti"sv, "netgear"sv, "sagemcom"sv, "arcadyan"sv, "technicolor"sv,
                                             "avm audiovisuelles"sv, "eero"sv, "cisco"sv, "mikrotik"sv, "freebox"sv});

// No row here gives laptop, desktop, phone or tablet, so the maker alone cannot classify a device
// as one of them.
constexpr std::array vendorRows = {
    KeywordRow{DeviceKind::speaker, speakerMakers}, KeywordRow{DeviceKind::tv, tvMakers},
    KeywordRow{DeviceKind::board, boardMakers},     KeywordRow{DeviceKind::smartHome, smartHomeMakers},
    KeywordRow{DeviceKind::printer, printerMakers}, KeywordRow{DeviceKind::console, consoleMakers},
    KeywordRow{DeviceKind::camera, cameraMakers},   KeywordRow{DeviceKind::router, routerMakers},
};

std::optional<DeviceKind> firstMatch(std::span<const KeywordRow> rows, std::string_view name) {
    for (const auto& row : rows) {
        for (const auto keyword : row.keywords) {
            if (name.find(keyword) != std::string_view::npos) return row.kind;
        }
    }
    return std::nullopt;
}

}  // namespace

std::span<const KeywordRow> hostnameKeywords() { return hostnameRows; }
std::span<const KeywordRow> vendorKeywords() { return vendorRows; }

std::optional<DeviceKind> fromHostname(std::string_view lowercasedName) {
    // With the dot added, "kitchentv" becomes "kitchentv." and finds "tv."; without it no keyword
    // would match. The temporary string lives until firstMatch has returned, and the result keeps
    // no view of it.
    if (lowercasedName.ends_with("tv")) return firstMatch(hostnameRows, std::string(lowercasedName) + '.');
    return firstMatch(hostnameRows, lowercasedName);
}

std::optional<DeviceKind> fromVendor(std::string_view lowercasedName) { return firstMatch(vendorRows, lowercasedName); }

DeviceKind classify(std::optional<std::string_view> hostname, const OUIVendorLookup::Result& vendor, bool isGateway) {
    if (isGateway) return DeviceKind::router;
    if (hostname) {
        // The keywords are lower-case and the search is exact, so the text must be lowered first.
        // A name such as "esp-1234" matches no row and falls through to the maker, where
        // "Espressif" gives smartHome.
        if (const auto kind = fromHostname(unicode::lowercased(*hostname))) return *kind;
    }
    if (const std::string* maker = vendor.name()) {
        if (const auto kind = fromVendor(unicode::lowercased(*maker))) return *kind;
    }
    return DeviceKind::unknown;
}

}  // namespace tolva::DeviceClassifier
