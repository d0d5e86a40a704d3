#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shields/Brand.h"

// Recognises well-known companies from a host name (by domain suffix) or from the owner of the
// remote network, and makes up a stable name and colour for any other network owner. It is the
// one table of companies and their domains: the scam heuristics ask it which company a word in a
// host name names and whether the host is that company's own.
namespace tolva::BrandCatalog {

struct Entry {
    Brand brand;
    // Lower-case domains that belong to the company; no domain is listed in two entries.
    std::vector<std::string> suffixes;
    // Lower-case fragments of network-owner names that identify the company.
    std::vector<std::string> asnKeywords;
    // Lower-case words that name the company inside a host name ("gmail" names Google): scams put
    // them into names of their own to pass as the company.
    std::vector<std::string> nameKeywords = {};

    friend bool operator==(const Entry&, const Entry&) = default;
};

// The companies connections are labelled with, in a fixed order: an earlier entry wins the
// network-owner match.
const std::vector<Entry>& entries();
// Further companies that scams pass themselves off as. Connections are never labelled with them:
// only their domains and name keywords serve, to tell their own hosts from look-alikes. Their
// colour is unset. No domain is listed both here and in `entries()`.
const std::vector<Entry>& imitatedEntries();

// A word that names a company inside host names.
struct NameKeyword {
    std::string_view keyword;
    // The company's domain that the word names ("icloud" names icloud.com), else its main domain.
    std::string_view domain;
    const Entry* entry = nullptr;
};
// The name keywords of `entries()`, then of `imitatedEntries()`, in table order.
const std::vector<NameKeyword>& nameKeywords();
// Whether the host is one of the entry's domains or lies under one (any case, trailing dots
// ignored). The entry must be one of the catalogue's own.
bool isOwnHost(const Entry& entry, std::string_view host);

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
