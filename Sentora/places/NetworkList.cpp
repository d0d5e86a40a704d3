/*
 * Writes a list of network names as one editable line and reads such a line back. `text` quotes
 * just the names that `parse` would otherwise split or trim, so a change to the quoting rules on
 * one side needs the same change on the other.
 */
#include "places/NetworkList.h"

#include "foundation/Text.h"

namespace sentora::NetworkList {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool needsQuotes(const std::string& name) {
    // An empty name gets no quotes because they would not save it: `parse` drops empty pieces,
    // quoted or not.
    if (name.empty()) return false;
    return name.find_first_of(",\"") != std::string::npos || isBlank(name.front()) || isBlank(name.back());
}

}  // namespace

std::string text(const std::vector<std::string>& names) {
    std::string line;
    for (const auto& name : names) {
        if (!line.empty()) line += ", ";
        if (!needsQuotes(name)) {
            line += name;
            continue;
        }
        line += '"';
        // The name `A "B", C` becomes `"A ""B"", C"`.
        for (const char c : name) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line;
}

std::vector<std::string> parse(std::string_view line) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // The end itself counts as a position, which gives a last, empty piece after a trailing comma;
    // it is dropped below. Both branches move `at` past a comma or to one beyond the end, so the
    // loop ends.
    while (at <= line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        std::string name;
        if (at < line.size() && line[at] == '"') {
            // Quoted: exactly what stands between the quotes, "" being one quote.
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"') {
                    name += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    name += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
            // Whatever stands between the closing quote and the next comma is skipped: `"A"x, B`
            // gives A and B.
            const auto comma = line.find(',', at);
            at = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
        } else {
            const auto comma = line.find(',', at);
            const auto end = comma == std::string_view::npos ? line.size() : comma;
            name = std::string(tolva::text::trimmingSpacesAndTabs(line.substr(at, end - at)));
            at = end + 1;
        }
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace sentora::NetworkList
