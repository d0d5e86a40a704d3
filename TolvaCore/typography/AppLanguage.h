#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// A language the application's texts are translated into, as the language setting offers it.
// The choice is stored as the application's own one-element preferred-languages list and takes
// effect at the next start.
struct AppLanguage {
    std::string code;  // "pt-BR", "zh-Hans"

    static constexpr std::array<std::string_view, 16> supportedCodes = {
        "ar", "de", "en", "es", "es-MX", "fr", "it", "nb", "pl", "pt-BR", "pt-PT", "ru", "sv", "tr", "uk", "zh-Hans"};

    // Every supported language, ordered by `sortKey`; built once, on first use.
    static const std::vector<AppLanguage>& all();
    // The supported language with exactly this code (case counts), or nothing.
    static std::optional<AppLanguage> withCode(std::string_view code);
    // The code itself when it is supported, else nothing.
    static std::optional<std::string> isSupported(std::string_view code);

    // The list to store for a chosen code: the code alone when supported; nothing (follow the
    // system's language) for no code or an unsupported one.
    static std::optional<std::vector<std::string>> overrideList(const std::optional<std::string>& code);
    // The chosen code that a stored list holds: its first element when supported, else nothing.
    static std::optional<std::string> current(const std::optional<std::vector<std::string>>& stored);
    static std::optional<std::string> supported(const std::optional<std::vector<std::string>>& stored) {
        return current(stored);
    }

    // The language's name in the language itself, with a capital first letter by its own rules
    // ("Português (Brasil)"); the code when the locale data has no name.
    std::string displayName() const;
    // The display name folded for case and accents, so that "Español" sorts among plain "E" names
    // and other scripts follow the Latin ones.
    std::string sortKey() const;

    friend bool operator==(const AppLanguage&, const AppLanguage&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::AppLanguage> {
    std::size_t operator()(const tolva::AppLanguage& language) const noexcept {
        return std::hash<std::string>{}(language.code);
    }
};
