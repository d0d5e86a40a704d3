/*
 * Looks up names of regions, languages and weekdays in ICU's locale data and hands them back as
 * standard strings. ICU answers a code it cannot name with the code itself, so the region and
 * language lookups compare the answer with the code and turn an echo into nothing. The functions
 * share no state.
 */
#include "locale/LocaleNames.h"

#include <unicode/dtfmtsym.h>
#include <unicode/uloc.h>

#include "locale/ICUText.h"

namespace tolva::LocaleNames {

std::optional<std::string> region(std::string_view regionCode, const Locale& locale) {
    if (regionCode.empty()) return std::nullopt;
    // The language is left empty, so this locale holds just the region whose display country is
    // asked for.
    const icu::Locale region("", std::string(regionCode).c_str());
    icu::UnicodeString name;
    region.getDisplayCountry(icutext::locale(locale), name);
    // Without a name ICU echoes the code.
    std::string text = icutext::utf8(name);
    if (text.empty() || text == regionCode) return std::nullopt;
    return text;
}

std::optional<std::string> language(std::string_view languageCode, const Locale& locale) {
    if (languageCode.empty()) return std::nullopt;
    const icu::Locale named = icutext::locale(languageCode);
    // A language the data does not know is echoed as its code.
    icu::UnicodeString languageOnly;
    named.getDisplayLanguage(icutext::locale(locale), languageOnly);
    // Tested on the bare language name: the full name of an unknown code with a region also
    // carries the region's name and would not equal the code.
    if (languageOnly.isEmpty() || icutext::utf8(languageOnly) == named.getLanguage()) return std::nullopt;
    icu::UnicodeString name;
    named.getDisplayName(icutext::locale(locale), name);
    return icutext::utf8(name);
}

std::optional<std::string> weekday(int weekday, const Locale& locale) {
    if (weekday < 1 || weekday > 7) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icutext::locale(locale), status);
    if (U_FAILURE(status)) return std::nullopt;
    int32_t count = 0;
    // ICU's table leaves index 0 empty and counts from UCAL_SUNDAY = 1, as we do.
    const icu::UnicodeString* names = symbols.getWeekdays(count);
    // Index 0 is counted too, so weekday 7 needs a table of eight entries.
    if (!names || weekday >= count) return std::nullopt;
    return icutext::utf8(names[weekday]);
}

std::vector<std::string> regionCodes() {
    std::vector<std::string> codes;
    // A null pointer ends ICU's array.
    for (const char* const* code = icu::Locale::getISOCountries(); code && *code; ++code) codes.emplace_back(*code);
    return codes;
}

}  // namespace tolva::LocaleNames
