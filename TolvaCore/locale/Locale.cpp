/*
 * Derives locales from the environment's setting and from the language of the translations.
 */
#include "locale/Locale.h"

#include <string_view>

#include "StringTable.h"
#include "foundation/Localization.h"

namespace tolva {

Locale Locale::current() {
    const std::string_view name = platform::StringTable::environmentLocale();
    // Cuts the encoding and modifier: "de_DE.UTF-8@euro" gives "de_DE". A name with neither stays
    // whole.
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return Locale("en_US_POSIX");
    return Locale(std::string(base));
}

Locale Locale::localization() { return Locale(localizationLanguage()); }

}  // namespace tolva
