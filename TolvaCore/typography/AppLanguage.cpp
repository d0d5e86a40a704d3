/*
 * Offers the supported languages in display order and translates between a chosen code and the
 * stored preferred-languages list. Codes are matched exactly against `supportedCodes`, both when a
 * list is written and when it is read back. Names come from the locale data, and the sorted list
 * built from them is kept for the life of the process.
 */
#include "typography/AppLanguage.h"

#include <algorithm>

#include "locale/LocaleCase.h"
#include "locale/LocaleNames.h"

namespace tolva {
namespace {

bool isSupportedCode(std::string_view code) {
    return std::ranges::find(AppLanguage::supportedCodes, code) != AppLanguage::supportedCodes.end();
}

}  // namespace

const std::vector<AppLanguage>& AppLanguage::all() {
    static const std::vector<AppLanguage> languages = [] {
        std::vector<std::pair<std::string, AppLanguage>> keyed;
        for (const std::string_view code : supportedCodes) {
            AppLanguage language{std::string(code)};
            // The key is computed before the language is moved from: `std::move` is only a cast
            // here, and the move itself happens inside `emplace_back`.
            keyed.emplace_back(language.sortKey(), std::move(language));
        }
        // Compares the keys alone; languages with equal keys keep their order in `supportedCodes`.
        std::ranges::stable_sort(keyed, {}, &std::pair<std::string, AppLanguage>::first);
        std::vector<AppLanguage> sorted;
        for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
        return sorted;
    }();
    return languages;
}

std::optional<AppLanguage> AppLanguage::withCode(std::string_view code) {
    for (const auto& language : all()) {
        if (language.code == code) return language;
    }
    return std::nullopt;
}

std::optional<std::string> AppLanguage::isSupported(std::string_view code) {
    if (isSupportedCode(code)) return std::string(code);
    return std::nullopt;
}

std::optional<std::vector<std::string>> AppLanguage::overrideList(const std::optional<std::string>& code) {
    if (code && isSupportedCode(*code)) return std::vector<std::string>{*code};
    return std::nullopt;
}

std::optional<std::string> AppLanguage::current(const std::optional<std::vector<std::string>>& stored) {
    // Only the first element counts: {"fr-CA", "de"} gives nothing, although "de" is supported.
    if (stored && !stored->empty() && isSupportedCode(stored->front())) return stored->front();
    return std::nullopt;
}

std::string AppLanguage::displayName() const {
    const Locale own(code);
    const std::string name = LocaleNames::language(code, own).value_or(code);
    return LocaleCase::uppercasingFirstCharacter(name, own);
}

std::string AppLanguage::sortKey() const {
    // A fixed locale keeps the folding the same for every language's name.
    return LocaleCase::folding(displayName(), {.caseInsensitive = true, .diacriticInsensitive = true},
                               Locale("en_US_POSIX"));
}

}  // namespace tolva
