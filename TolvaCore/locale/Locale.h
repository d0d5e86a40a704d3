#pragma once

#include <string>
#include <utility>

namespace tolva {

// A language, with an optional script and region, whose conventions name regions and languages,
// join lists, write numbers and order texts: "en", "fr", "pt-BR", "zh-Hans", "en_US_POSIX".
// Either "-" or "_" separates the parts. Identifiers the locale data does not know fall back to
// its root conventions.
class Locale {
public:
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    // The user's locale, from the first set one of LC_ALL, LC_MESSAGES and LANG ("de_DE.UTF-8"
    // gives de_DE); the C and POSIX locales, or none set, give "en_US_POSIX".
    static Locale current();
    // The language of the shared module's translations, "en" when the texts are the English keys.
    // Lists and weekday names inside translated sentences use it.
    static Locale localization();

    const std::string& identifier() const { return identifier_; }

    friend bool operator==(const Locale&, const Locale&) = default;

private:
    std::string identifier_;
};

}  // namespace tolva
