/*
 * Words a hit count, with 0 and 1 as whole phrases of their own and the rest as a locale-formatted
 * number.
 */
#include "wording/RuleUsageText.h"

#include "foundation/Localization.h"
#include "locale/LocaleFormat.h"

namespace tolva::RuleUsageText {

std::string text(std::int64_t hits, const Locale& locale) {
    if (hits == 0) return localized("Not used");
    if (hits == 1) return localized("Used once");
    return localizedFormat("Used %@ times", {LocaleFormat::integer(hits, locale)});
}

}  // namespace tolva::RuleUsageText
