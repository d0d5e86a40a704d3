#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "lan/DeviceKind.h"
#include "lan/OUIVendorLookup.h"

// Guesses a device's type from its host name and its adapter's maker. Each table is a list of
// rows, tried in order; the first keyword found anywhere in the name decides, so the row order
// breaks ties ("galaxy-tab" is a tablet before it is a phone).
namespace tolva::DeviceClassifier {

struct KeywordRow {
    DeviceKind kind;
    std::span<const std::string_view> keywords;  // lower-case
};

std::span<const KeywordRow> hostnameKeywords();
std::span<const KeywordRow> vendorKeywords();

// The gateway is a router whatever it is called; then the host name decides, then the maker.
DeviceKind classify(std::optional<std::string_view> hostname, const OUIVendorLookup::Result& vendor, bool isGateway);
// From a lower-case host name; a name ending in "tv" also matches the keyword "tv.".
std::optional<DeviceKind> fromHostname(std::string_view lowercasedName);
// From a lower-case organisation name.
std::optional<DeviceKind> fromVendor(std::string_view lowercasedName);

}  // namespace tolva::DeviceClassifier
