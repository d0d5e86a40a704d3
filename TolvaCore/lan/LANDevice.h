#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"
#include "lan/DeviceKind.h"
#include "lan/OUIVendorLookup.h"

namespace tolva {

// A device that shares the local network, keyed by its hardware address.
struct LANDevice {
    std::string mac;  // normalised (00:1B:2C:0D:0E:0F)
    std::string ip;   // of the latest scan that listed it; empty for a remembered one not seen yet
    OUIVendorLookup::Result vendor;
    std::optional<std::string> label;  // the user's name for it
    bool watched = false;              // the user wants to hear when it joins or leaves
    Date firstSeen;
    Date lastSeen;
    bool online = false;
    std::optional<std::string> hostname;  // from a reverse look-up
    bool isGateway = false;
    std::optional<DeviceKind> userKind;  // the type the user chose

    // The user's type, else the classified one.
    DeviceKind kind() const;
    // The label, else the cleaned host name, else the maker, else the hardware address.
    std::string displayName() const;

    // The host name without one local-domain suffix (".local", ".home", ".lan", ".localdomain",
    // ".box", ".station", any letter case), hyphens as spaces, trimmed; nothing when that leaves
    // nothing or only digits and dots (an address or a bare number).
    static std::optional<std::string> cleanHostname(std::string_view hostname);

    friend bool operator==(const LANDevice&, const LANDevice&) = default;
};

}  // namespace tolva
