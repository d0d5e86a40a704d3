/*
 * Walks a key file line by line, remembers the latest group and passes each key and value to
 * `visit` as views into the caller's text, without copying.
 */
#include "KeyFile.h"

#include <algorithm>

namespace tolva::platform {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Must come first: substr throws when it starts at npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void readKeyFile(
    std::string_view text,
    const std::function<void(std::string_view group, std::string_view key, std::string_view value)>& visit) {
    std::string_view group;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const auto line = trimmed(text.substr(0, end));
        // The last line may lack its line break, so the cut stops at the text's end.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('[') && line.ends_with(']')) {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) continue;
        // Split at the first "=": "a = b=c" gives the key "a" and the value "b=c".
        visit(group, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
}

}  // namespace tolva::platform
