#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/URL.h"
#include "json/JSON.h"
#include "threats/CVERecord.h"

// The National Vulnerability Database's CVE API 2.0: which CPE name a known app is listed under,
// the query for it and the reading of its answer. Nothing here sends a request.
namespace tolva::NVD {

struct Product {
    std::string vendor;
    std::string product;
};

// The known apps, by the identifier of what installs them: a bundle or Flatpak identifier, or a
// Debian package name.
const std::vector<std::pair<std::string, Product>>& knownApps();

// The CPE 2.3 match string of a known app at `version` (its text up to the first blank), such as
// "cpe:2.3:a:google:chrome:120.0:*:*:*:*:*:*:*". Characters that CPE gives a meaning to are
// escaped, so the version can never add fields or wildcards. Nothing for an unknown app, an
// empty version, or a version with characters a CPE name cannot hold.
std::optional<std::string> cpeProduct(std::string_view bundleIdentifier, std::string_view version);

// The public CVE API 2.0 address.
std::string_view publicAPI();

// The CVE API query for a CPE match string at `api`, 200 results a page.
std::optional<URL> queryURL(std::string_view cpeMatchString, std::string_view api = publicAPI());

// The records of a CVE API answer, in answer order; malformed answers and items are skipped.
std::vector<CVERecord> parseResponse(std::span<const std::uint8_t> bytes);
// One element of the answer's "vulnerabilities" array, or nothing.
std::optional<CVERecord> parseItem(const JSON::Value& item);

// The record's page on the NVD web site, or nothing when the id cannot form an address.
std::optional<URL> detailURL(std::string_view cveID);

}  // namespace tolva::NVD
