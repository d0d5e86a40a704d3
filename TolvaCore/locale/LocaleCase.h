#pragma once

#include <string>
#include <string_view>

#include "locale/Locale.h"

// Case mappings and foldings that follow a language's rules (Turkish dotted and dotless i,
// Lithuanian accents).
namespace tolva::LocaleCase {

std::string lowercased(std::string_view text, const Locale& locale);
// `text` with its first user-perceived character upper-cased and the rest unchanged
// ("português (Brasil)" gives "Português (Brasil)").
std::string uppercasingFirstCharacter(std::string_view text, const Locale& locale);

// Which differences between texts a folding removes.
struct FoldingOptions {
    // Full Unicode case folding: "Straße", "STRASSE" and "strasse" fold alike. Turkish and
    // Azerbaijani keep dotted and dotless i apart ("I" folds to "ı").
    bool caseInsensitive = false;
    // Accents and other non-spacing marks go, from letters that carry them ("é", "й") and on
    // their own; letters that are distinct in their own right stay ("ł", "ı", "ø"): see below.
    bool diacriticInsensitive = false;
    // Full-width and half-width forms become their ordinary forms ("Ａ" gives "A", "ｶ" gives "カ").
    bool widthInsensitive = false;
    // Latin letters that differ from a base letter only by a stroke through it or a missing dot,
    // which no decomposition separates, become that letter: "ł" gives "l", "ı" gives "i", "ø" gives
    // "o", so Polish and Turkish words typed with them match the same words typed without.
    bool strokeAndDotInsensitive = false;
};

// `text` with the differences `options` names folded away, so that texts compare the way people
// read them: search keys, typed orders and the phrase lists they are matched with.
std::string folding(std::string_view text, FoldingOptions options, const Locale& locale);

}  // namespace tolva::LocaleCase
