#include <gtest/gtest.h>

#include "geo/CountryFlag.h"

namespace tolva {
namespace {

TEST(CountryFlag, AcceptsTwoLetterCodesOtherThanTheNoCountryCodes) {
    const std::pair<std::optional<std::string_view>, std::optional<std::string>> cases[] = {
        {" DE\t", "de"},       {"\u00A0fr\u3000", "fr"},  // every space separator is trimmed
        {"\u212AR", "kr"},                                // KELVIN SIGN lower-cases to an ASCII k
        {"XX", std::nullopt},  {"zz", std::nullopt},         {"d", std::nullopt},
        {"deu", std::nullopt}, {"d1", std::nullopt},         {"de\n", std::nullopt},  // a line break is not trimmed
        {"", std::nullopt},    {std::nullopt, std::nullopt},
    };
    for (const auto& [code, key] : cases) EXPECT_EQ(CountryFlag::flag(code), key) << code.value_or("(none)");
}

}  // namespace
}  // namespace tolva
