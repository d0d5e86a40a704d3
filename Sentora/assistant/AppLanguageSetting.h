#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QSettings;

// The application's own language, chosen apart from the system's: one supported language code
// kept as a one-element list in the application's settings, applied when the program starts.
namespace sentora::AppLanguageSetting {

inline constexpr const char* key = "languages";

// The stored list, when the settings hold a list of texts under the key.
std::optional<std::vector<std::string>> stored(const QSettings& settings);
// Stores the code alone when it is supported; removes the value for none or another code.
void write(QSettings& settings, const std::optional<std::string>& code);

// An environment variable to set (with its value) or to remove (without one).
using Change = std::pair<std::string, std::optional<std::string>>;

// What the process's environment needs for `code` to be the language of the texts, of the
// assistant's phrases and of numbers and dates: the translations' language list, the messages'
// locale, and a locale that otherwise overrides every category (`allCategories`, LC_ALL) moved to
// the default one (LANG), so that the rest of the user's formats stay as they were.
std::vector<Change> environment(std::string_view code, std::optional<std::string_view> allCategories);

// Applies the stored language, if any, to this process: before the application object is made,
// while the process has only its main thread.
void applyStored(QSettings& settings);

}  // namespace sentora::AppLanguageSetting
