#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// One neighbour of the ARP cache.
struct ARPEntry {
    std::string ip;   // the IPv4 address as printed
    std::string mac;  // six upper-case two-digit octets joined by ":" (00:1B:2C:0D:0E:0F)

    friend bool operator==(const ARPEntry&, const ARPEntry&) = default;
};

// Reads the neighbour cache in the arp tool's numeric listing ("? (192.168.1.20) at
// 0:1b:2c:d:e:f on en0 ..."), one neighbour per line.
namespace ARPTable {

// The usable neighbours, in line order: lines without an address and a hardware address
// (headers, incomplete entries) are skipped, and so are unresolved ones (all zeros) and group
// addresses (broadcast, multicast).
// Nothing is merged: a neighbour listed twice comes twice.
std::vector<ARPEntry> parse(std::string_view output);

// A colon-separated six-octet hardware address in the normalised form, or nothing. Empty pieces
// between colons are dropped; a piece longer than two characters fails; a piece that is not
// hexadecimal counts as 0.
std::optional<std::string> normalizeMAC(std::string_view raw);

}  // namespace ARPTable
}  // namespace tolva
