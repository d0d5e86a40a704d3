#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "foundation/URL.h"

// The catalogue of known-exploited vulnerabilities (a JSON file published by CISA).
namespace tolva::CISAKEV {

const URL& feedURL();

// The CVE ids the catalogue lists; empty when the bytes are not such a catalogue.
std::set<std::string> parse(std::span<const std::uint8_t> bytes);

}  // namespace tolva::CISAKEV
