#include "geo/CountryFlag.h"

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva::CountryFlag {

std::optional<std::string> flag(std::optional<std::string_view> code) {
    if (!code) return std::nullopt;
    std::string key = unicode::lowercased(unicode::trimmingSpaces(*code));
    if (key.size() != 2 || !text::isASCIILetter(key[0]) || !text::isASCIILetter(key[1])) return std::nullopt;
    if (key == "xx" || key == "zz") return std::nullopt;
    return key;
}

}  // namespace tolva::CountryFlag
