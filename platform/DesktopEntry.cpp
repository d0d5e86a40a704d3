/*
 * Picks three keys out of a desktop entry's text and, separately, finds the program that a command
 * line starts. The two steps are independent: parse() stores the commands unsplit, and
 * commandProgram() takes one of them apart.
 */
#include "DesktopEntry.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "KeyFile.h"

namespace tolva::platform {

DesktopEntry DesktopEntry::parse(std::string_view text) {
    DesktopEntry entry;
    readKeyFile(text, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group != "Desktop Entry") return;
        // A key that appears again in the group replaces the earlier value; one that never appears
        // stays nullopt.
        if (key == "Exec") entry.exec = value;
        if (key == "TryExec") entry.tryExec = value;
        if (key == "Icon") entry.icon = value;
    });
    return entry;
}

std::optional<std::string> DesktopEntry::commandProgram(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        // A backslash escapes the next character only inside quotes; elsewhere it is an ordinary
        // character.
        if (quoted && c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else if (c == '"') {
            quoted = !quoted;
            // Set even if nothing stands between the quotes, so "" counts as an empty word.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    std::size_t first = 0;
    // "/usr/bin/env LANG=C prog" gives "prog"; "env" with nothing but settings after it gives
    // nullopt.
    if (!words.empty() && std::filesystem::path(words[0]).filename() == "env") {
        first = 1;
        while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
    }
    if (first >= words.size() || words[first].empty()) return std::nullopt;
    return words[first];
}

}  // namespace tolva::platform
