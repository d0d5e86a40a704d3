#include "locale/LocaleFormat.h"

#include <unicode/listformatter.h>
#include <unicode/numberformatter.h>
#include <memory>
#include <vector>

#include "locale/ICUText.h"

namespace tolva::LocaleFormat {

std::optional<std::string> list(std::span<const std::string> items, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icutext::locale(locale), status));
    if (U_FAILURE(status) || !formatter) return std::nullopt;
    std::vector<icu::UnicodeString> texts;
    texts.reserve(items.size());
    for (const auto& item : items) texts.push_back(icutext::unicode(item));
    icu::UnicodeString joined;
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
    if (U_FAILURE(status)) return std::nullopt;
    return icutext::utf8(joined);
}

std::string integer(std::int64_t value, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text =
        icu::number::NumberFormatter::withLocale(icutext::locale(locale)).formatInt(value, status).toString(status);
    // Plain digits are still the right number when the locale data fails.
    if (U_FAILURE(status)) return std::to_string(value);
    return icutext::utf8(text);
}

}  // namespace tolva::LocaleFormat
