/*
 * Converts host names between their ASCII and Unicode forms through libidn2, skipping the library
 * when the text shows there is nothing to convert. The two directions fail differently: `toASCII`
 * returns an error, while `toUnicode` hands the name back unchanged.
 */
#include "hosts/IDNA.h"

#include <idn2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/Unicode.h"

namespace tolva::IDNA {
namespace {

bool isASCII(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool hasEncodedLabel(std::string_view name) {
    const std::string lower = unicode::lowercased(name);
    return lower.starts_with("xn--") || lower.find(".xn--") != std::string::npos;
}

struct FreeString {
    void operator()(char* text) const { idn2_free(text); }
};

}  // namespace

std::expected<std::string, Error> toASCII(std::string_view name) {
    if (isASCII(name)) return std::string(name);
    if (!unicode::isValidUTF8(name)) return std::unexpected(Error::invalid);
    const std::string input(name);
    char* output = nullptr;
    const int status = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    // Takes ownership before the status is checked, so both returns below free the text.
    const std::unique_ptr<char, FreeString> owned(output);
    if (status != IDN2_OK || !output) return std::unexpected(Error::invalid);
    return std::string(output);
}

std::string toUnicode(std::string_view name) {
    if (!hasEncodedLabel(name)) return std::string(name);
    const std::string input(name);
    char* output = nullptr;
    const int status = idn2_to_unicode_8z8z(input.c_str(), &output, 0);
    const std::unique_ptr<char, FreeString> owned(output);
    if (status != IDN2_OK || !output) return std::string(name);
    return std::string(output);
}

}  // namespace tolva::IDNA
