/*
 * Turns the locale environment into a list of language names and looks up texts in the first
 * language file that loads. preferredLanguages builds the list through languagesOf; a caller hands
 * such a list to load, which returns a table that text then reads. Failures along the way end in
 * an empty table, whose lookups return the key itself.
 */
#include "StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace tolva::platform {
namespace {

// The translations of one language file; nothing when it is missing or not a JSON object.
// Entries whose value is not text are passed over.
std::optional<std::unordered_map<std::string, std::string>> readTranslations(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::stringstream content;
    content << stream.rdbuf();
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // fails the next check.
    const auto document = nlohmann::json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    std::unordered_map<std::string, std::string> translations;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) translations.emplace(key, value.get<std::string>());
    }
    return translations;
}

// An unset variable and an empty one look alike to callers. The view points into the environment
// itself, so it must not outlive a change to that variable.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

void appendNew(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const auto& item : more) {
        if (std::ranges::find(list, item) == list.end()) list.push_back(item);
    }
}

}  // namespace

StringTable::StringTable(std::string language, std::unordered_map<std::string, std::string> translations)
    : language_(std::move(language)), translations_(std::move(translations)) {}

StringTable StringTable::load(const std::filesystem::path& folder, const std::vector<std::string>& languages) {
    for (const auto& language : languages) {
        // A language name never names another folder.
        if (language.empty() || language.find('/') != std::string::npos || language.starts_with('.')) continue;
        // A missing or malformed file passes the turn to the next language, but an empty object
        // counts as loaded. Files are not merged: a key absent from "pt_BR.json" is not sought in
        // "pt.json".
        if (auto translations = readTranslations(folder / (language + ".json")))
            return StringTable(language, std::move(*translations));
    }
    return StringTable();
}

std::vector<std::string> StringTable::languagesOf(std::string_view localeName) {
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    // The encoding is already cut off, so "C.UTF-8" is caught here too.
    if (name.empty() || name == "C" || name == "POSIX") return {};
    std::vector<std::string> languages{std::string(name)};
    // A leading underscore is left alone, as cutting there would add an empty language.
    if (const std::size_t underscore = name.find('_'); underscore != std::string_view::npos && underscore > 0)
        languages.emplace_back(name.substr(0, underscore));
    return languages;
}

std::string_view StringTable::environmentLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view locale = environment(variable);
        if (!locale.empty()) return locale;
    }
    return {};
}

std::vector<std::string> StringTable::preferredLanguages() {
    const auto fromLocale = languagesOf(environmentLocale());
    // Like gettext, the LANGUAGE list counts only when a real locale is chosen.
    if (fromLocale.empty()) return {};

    // LANGUAGE "de_AT:fr" with LANG "de_DE.UTF-8" gives de_AT, de, fr, de_DE; the second "de" is
    // dropped.
    std::vector<std::string> languages;
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        appendNew(languages, languagesOf(list.substr(0, colon)));
        // The last item has no colon after it, so the minimum keeps the cut within the list.
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    appendNew(languages, fromLocale);
    return languages;
}

std::string StringTable::text(std::string_view key) const {
    const auto found = translations_.find(std::string(key));
    return found == translations_.end() ? std::string(key) : found->second;
}

}  // namespace tolva::platform
