#pragma once

#include <string>
#include <string_view>

#include "locale/Locale.h"

// Case mappings that follow a language's rules (Turkish dotted and dotless i, Lithuanian accents).
namespace tolva::LocaleCase {

std::string lowercased(std::string_view text, const Locale& locale);
// `text` with its first user-perceived character upper-cased and the rest unchanged
// ("português (Brasil)" gives "Português (Brasil)").
std::string uppercasingFirstCharacter(std::string_view text, const Locale& locale);

}  // namespace tolva::LocaleCase
