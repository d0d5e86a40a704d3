#include "locale/LocaleCase.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <algorithm>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "locale/ICUText.h"

namespace tolva::LocaleCase {
namespace {

// Languages whose case folding keeps dotted and dotless i apart.
bool foldsTurkicI(const icu::Locale& locale) {
    const std::string_view language = locale.getLanguage();
    return language == "tr" || language == "az";
}

// `text` with each code point replaced by what `write` appends for it.
template <class Write>
icu::UnicodeString mappingCodePoints(const icu::UnicodeString& text, Write&& write) {
    icu::UnicodeString mapped;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        write(c, mapped);
        i += U16_LENGTH(c);
    }
    return mapped;
}

icu::UnicodeString foldingWidth(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString ordinary;
    return mappingCodePoints(text, [&](UChar32 c, icu::UnicodeString& out) {
        const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && compatibility->getDecomposition(c, ordinary))
            out.append(ordinary);
        else
            out.append(c);
    });
}

// The stroke or the missing dot is part of the letter itself, so Unicode gives these no
// decomposition to take a mark from.
UChar32 baseOfStrokedOrDotless(UChar32 c) {
    switch (c) {
        case U'ł': return U'l';
        case U'Ł': return U'L';
        case U'ı': return U'i';
        case U'ø': return U'o';
        case U'Ø': return U'O';
        case U'đ': return U'd';
        case U'Đ': return U'D';
        case U'ħ': return U'h';
        case U'Ħ': return U'H';
        case U'ŧ': return U't';
        case U'Ŧ': return U'T';
        default: return c;
    }
}

// Decomposed, so that marks stand apart from the letters that carry them.
icu::UnicodeString withoutNonSpacingMarks(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString decomposed = decomposition->normalize(text, status);
    if (U_FAILURE(status)) return text;
    return mappingCodePoints(decomposed, [](UChar32 c, icu::UnicodeString& out) {
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    });
}

icu::UnicodeString composed(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString result = composition->normalize(text, status);
    return U_FAILURE(status) ? text : result;
}

}  // namespace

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

std::string folding(std::string_view text, FoldingOptions options, const Locale& locale) {
    const icu::Locale language = icutext::locale(locale);
    // Plain ASCII has no marks and no width forms; only its case can fold.
    if (text::isASCII(text) && !foldsTurkicI(language)) {
        return options.caseInsensitive ? text::lowercasedASCII(text) : std::string(text);
    }
    icu::UnicodeString folded = icutext::unicode(text);
    // Case first, so that marks the folding brings out go too; width before marks, so that a
    // half-width sound mark becomes a mark and goes.
    if (options.caseInsensitive)
        folded.foldCase(foldsTurkicI(language) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    if (options.widthInsensitive) folded = foldingWidth(folded);
    if (options.strokeAndDotInsensitive) {
        folded = mappingCodePoints(folded,
                                   [](UChar32 c, icu::UnicodeString& out) { out.append(baseOfStrokedOrDotless(c)); });
    }
    if (options.diacriticInsensitive) folded = withoutNonSpacingMarks(folded);
    // A widened letter and its widened sound mark compose again ("ｶﾞ" gives "ガ").
    if (options.widthInsensitive || options.diacriticInsensitive) folded = composed(folded);
    return icutext::utf8(folded);
}

}  // namespace tolva::LocaleCase
