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
// `text` with case and accents folded away by the language's rules ("Español" and "espanol"
// fold alike), for keys that compare names the way people read them.
std::string foldingCaseAndDiacritics(std::string_view text, const Locale& locale);

}  // namespace tolva::LocaleCase
