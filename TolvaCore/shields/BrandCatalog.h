#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shields/Brand.h"

// Recognises well-known companies from a host name (by domain suffix) or from the owner of the
// remote network, and makes up a stable name and colour for any other network owner.
namespace tolva::BrandCatalog {

struct Entry {
    Brand brand;
    // Lower-case domains that belong to the company; no domain is listed in two entries.
    std::vector<std::string> suffixes;
    // Lower-case fragments of network-owner names that identify the company.
    std::vector<std::string> asnKeywords;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// The catalogue, in a fixed order: an earlier entry wins the network-owner match.
const std::vector<Entry>& entries();

// The company whose domain the host is, or lies under (the last label alone is tried too).
// Nothing for an absent or empty host or an address literal.
std::optional<Brand> brandForHost(std::optional<std::string_view> host);
// The company whose keyword the owner's name contains, else a brand made up from the name;
// nothing only for an absent or empty name.
std::optional<Brand> brandForASNOrganization(std::optional<std::string_view> asnOrganization);
// The host's brand if it has one, else the network owner's.
std::optional<Brand> brand(std::optional<std::string_view> host, std::optional<std::string_view> asnOrganization);

// A network owner's name as people say it: legal-form endings and an "-<number>" suffix
// dropped, and an all-capitals name of four or more characters capitalised ("COMCAST-7922"
// gives "Comcast", "OVH SAS" gives "OVH").
std::string organizationDisplayName(std::string_view name);
// A stable mid-tone colour for a name: each channel between 0x60 and 0xDF, from its FNV-1a 32.
std::uint32_t derivedColor(std::string_view name);

}  // namespace tolva::BrandCatalog
