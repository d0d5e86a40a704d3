#include "locale/LocaleCase.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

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

std::string foldingCaseAndDiacritics(std::string_view text, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return lowercased(text, locale);
    const icu::UnicodeString decomposed = decomposition->normalize(icutext::unicode(text), status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.toLower(icutext::locale(locale));
    const icu::UnicodeString folded = composition->normalize(bare, status);
    return U_FAILURE(status) ? icutext::utf8(bare) : icutext::utf8(folded);
}

}  // namespace tolva::LocaleCase
