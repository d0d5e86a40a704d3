/*
 * Turns a region code into a flag key, a country name and a place label, each built on the one
 * before: `locationLabel` asks `name`, which asks `flag` whether the code may name a country.
 */
#include "geo/CountryFlag.h"

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "locale/LocaleNames.h"

namespace tolva::CountryFlag {

std::optional<std::string> flag(std::optional<std::string_view> code) {
    if (!code) return std::nullopt;
    std::string key = unicode::lowercased(unicode::trimmingSpaces(*code));
    if (key.size() != 2 || !text::isASCIILetter(key[0]) || !text::isASCIILetter(key[1])) return std::nullopt;
    // The key is already lower-case here, so "XX" and " Zz " are refused as well.
    if (key == "xx" || key == "zz") return std::nullopt;
    return key;
}

std::optional<std::string> name(std::optional<std::string_view> code, const Locale& locale) {
    if (!code || code->empty()) return std::nullopt;
    if (flag(code)) {
        if (auto localized = LocaleNames::region(unicode::uppercased(*code), locale)) return localized;
    }
    return std::string(*code);
}

std::optional<std::string> locationLabel(std::optional<std::string_view> city, std::optional<std::string_view> code,
                                         const Locale& locale) {
    std::string label(city.value_or(""));
    if (const auto country = name(code, locale)) {
        // The separator needs both parts: "Lyon" and "France" give "Lyon, France", but a country
        // alone stays "France".
        if (!label.empty()) label += ", ";
        label += *country;
    }
    if (label.empty()) return std::nullopt;
    return label;
}

}  // namespace tolva::CountryFlag
