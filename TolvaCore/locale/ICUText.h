#pragma once

// For the locale kit's own sources: the bridge between our UTF-8 texts and locales and ICU's.
// Not for other headers, so that ICU stays out of the rest of the build.

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <string>
#include <string_view>

#include "locale/Locale.h"

namespace tolva::icutext {

inline icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// "pt-BR" and "pt_BR" name the same ICU locale.
inline icu::Locale locale(std::string_view identifier) {
    std::string name(identifier);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return icu::Locale::createCanonical(name.c_str());
}

inline icu::Locale locale(const Locale& locale) { return icutext::locale(locale.identifier()); }

}  // namespace tolva::icutext
