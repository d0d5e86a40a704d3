#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolva::platform {

// The translations of a module's user-visible texts into the user's language. Keys are the
// English texts; a key without a translation stands for itself.
//
// A module keeps one file per language in the "strings" folder of its resources:
// "<language>.json" ("de.json", "pt_BR.json"), a JSON object from English key to translated text.
class StringTable {
public:
    static constexpr const char* folderName = "strings";

    // No translations: every key stands for itself.
    StringTable() = default;
    StringTable(std::string language, std::unordered_map<std::string, std::string> translations);

    // The first of `languages` that has a readable file in `folder`; an empty table when none has.
    static StringTable load(const std::filesystem::path& folder, const std::vector<std::string>& languages);

    // The user's languages, most wanted first, from the environment: the GNU list in LANGUAGE,
    // then the first set one of LC_ALL, LC_MESSAGES and LANG.
    static std::vector<std::string> preferredLanguages();
    // The user's locale name: the first set one of LC_ALL, LC_MESSAGES and LANG, as written
    // ("de_DE.UTF-8"); empty when none is set.
    static std::string_view environmentLocale();
    // The files to try for one locale name: "pt_BR.UTF-8@euro" gives pt_BR and pt; the C and
    // POSIX locales give nothing (their texts are the English keys).
    static std::vector<std::string> languagesOf(std::string_view localeName);

    std::string text(std::string_view key) const;
    // The language whose file was loaded ("fr", "pt_BR"); nothing for an empty table.
    const std::optional<std::string>& language() const { return language_; }

private:
    std::optional<std::string> language_;
    std::unordered_map<std::string, std::string> translations_;
};

}  // namespace tolva::platform
