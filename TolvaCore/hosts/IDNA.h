#pragma once

#include <expected>
#include <string>
#include <string_view>

// Internationalised host names in their two forms: the ASCII form DNS, TLS and the filter see
// ("xn--bcher-kva.de") and the Unicode form people type and read ("bücher.de").
namespace tolva::IDNA {

enum class Error {
    invalid,  // not a name IDNA2008 (with the UTS #46 mapping) allows
};

// The ASCII form of `name` (IDNA2008 with the UTS #46 mapping, so letter case and
// compatibility forms are folded). A name that is already plain ASCII comes back as it is.
std::expected<std::string, Error> toASCII(std::string_view name);

// The Unicode form of a name that holds ASCII-encoded labels ("xn--…"); any other name, and a
// name whose labels do not decode, comes back as it is.
std::string toUnicode(std::string_view name);

}  // namespace tolva::IDNA
