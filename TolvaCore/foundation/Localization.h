#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolva {

// The user-visible text for `englishKey` in the user's language, from the string table in the
// shared module's resources (platform/StringTable.h). Keys are the English texts themselves; a
// key without a translation stands for itself.
std::string localized(std::string_view englishKey);

// The language the translations are in ("fr", "pt_BR"), or "en" when the texts are the English
// keys. Lists and weekday names follow it so that they match the sentences around them.
std::string localizationLanguage();

// One value put into a localized format: a text for "%@", or an integer for "%lld" and its kin,
// written in plain decimal digits.
class FormatArgument {
public:
    FormatArgument(std::string_view text) : text_(text) {}
    FormatArgument(const char* text) : text_(text) {}
    FormatArgument(const std::string& text) : text_(text) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) FormatArgument(Integer value)
        : digits_(std::to_string(value)) {}

    std::string_view text() const { return digits_.empty() ? text_ : std::string_view(digits_); }

private:
    std::string_view text_;
    std::string digits_;  // an integer's text, owned so that copies stay valid
};

// A localized format with its arguments put in: the key's placeholders ("%@", "%lld", "%ld",
// "%d", "%lu" and the positional "%2$@" forms) take the given values in order; "%%" is a percent
// sign. A placeholder without an argument stays empty.
std::string localizedFormat(std::string_view englishKey, std::initializer_list<FormatArgument> arguments);

// `format` with the arguments put in as above, without looking anything up.
std::string formatted(std::string_view format, std::initializer_list<FormatArgument> arguments);

}  // namespace tolva
