#include "locale/LocaleCase.h"

#include "foundation/Unicode.h"
#include "locale/ICUText.h"

namespace tolva::LocaleCase {

std::string lowercased(std::string_view text, const Locale& locale) {
    auto unicodeText = icutext::unicode(text);
    return icutext::utf8(unicodeText.toLower(icutext::locale(locale)));
}

std::string uppercasingFirstCharacter(std::string_view text, const Locale& locale) {
    const auto characters = unicode::characters(text);
    if (characters.empty()) return std::string(text);
    auto first = icutext::unicode(characters.front());
    std::string result = icutext::utf8(first.toUpper(icutext::locale(locale)));
    result.append(text.substr(characters.front().size()));
    return result;
}

}  // namespace tolva::LocaleCase
