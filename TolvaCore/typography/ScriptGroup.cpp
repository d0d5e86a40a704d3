/*
 * Maps a language code to its script group by its first non-empty subtag.
 */
#include "typography/ScriptGroup.h"

namespace tolva {

ScriptGroup scriptGroupForLanguage(std::string_view languageCode) {
    std::string_view language = languageCode;
    std::size_t start = 0;
    while (start < languageCode.size()) {
        const std::size_t end = std::min(languageCode.find_first_of("-_", start), languageCode.size());
        // Leading separators are skipped, so "_ar" yields "ar"; a code made only of separators
        // stays whole and ends as latin.
        if (end > start) {
            language = languageCode.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    if (language == "ar") return ScriptGroup::arabic;
    if (language == "zh") return ScriptGroup::chinese;
    if (language == "ru" || language == "uk") return ScriptGroup::cyrillic;
    return ScriptGroup::latin;
}

}  // namespace tolva
