/*
 * Pulls host names out of a block list, line by line. `candidate` cuts comments and list syntax
 * off a line, `HostInput::normalizedHost` brings the rest into normal form, and `isValidListName`
 * decides whether it may pass. `parse` collects what `forEachName` visits, so both give the same
 * names.
 */
#include "shields/BlocklistParser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"

namespace tolva::BlocklistParser {
namespace {

// A rough guess that saves regrowing the vector: 200,000 bytes of text reserve room for 10,000
// names.
constexpr std::size_t bytesPerExpectedName = 20;

// The addresses hosts files point blocked names at.
constexpr std::array<std::string_view, 4> sinkAddresses{"0.0.0.0", "127.0.0.1", "::", "::1"};
constexpr std::array<std::string_view, 4> loopbackNames{"localhost", "localhost.localdomain", "local", "broadcasthost"};

bool isFieldSeparator(char c) { return c == ' ' || c == '\t'; }

// The next field of `line` at or after `position`, separated by runs of spaces and tabs.
std::optional<std::string_view> nextField(std::string_view line, std::size_t& position) {
    while (position < line.size() && isFieldSeparator(line[position])) ++position;
    if (position == line.size()) return std::nullopt;
    const std::size_t start = position;
    while (position < line.size() && !isFieldSeparator(line[position])) ++position;
    return line.substr(start, position - start);
}

// The host a line names before normalisation, or nothing when the line names none.
std::optional<std::string_view> candidate(std::string_view line) {
    line = unicode::trimmingSpaces(line);
    if (line.empty() || line.front() == '#' || line.front() == '!' || line.front() == '[') return std::nullopt;
    if (const auto comment = line.find('#'); comment != std::string_view::npos) {
        line = unicode::trimmingSpaces(line.substr(0, comment));
    }

    std::size_t position = 0;
    const auto first = nextField(line, position);
    if (!first) return std::nullopt;
    std::string_view name = *first;
    if (const auto second = nextField(line, position)) {
        if (std::ranges::find(sinkAddresses, *first) == sinkAddresses.end()) return std::nullopt;
        name = *second;
    }

    if (name.starts_with("||")) {
        name.remove_prefix(2);
        // "||ads.example.com^" gives "ads.example.com"; with options after the "^", as in
        // "||ads.example.com^$script", the line is dropped because such a rule covers only part of
        // the host's traffic.
        if (!name.ends_with('^')) return std::nullopt;
        name.remove_suffix(1);
    }
    if (name.starts_with("*.")) name.remove_prefix(2);
    if (name.starts_with('.')) name.remove_prefix(1);
    return name;
}

bool isNameByte(char c) { return (c >= 'a' && c <= 'z') || text::isASCIIDigit(c) || c == '-' || c == '.' || c == '_'; }

}  // namespace

bool isValidListName(std::string_view name) {
    // The name must already be in lower case, since capitals fail `isNameByte`. The dot test also
    // turns away an empty name.
    return name.find('.') != std::string_view::npos && name.size() <= HostInput::maxNameLength &&
           std::ranges::find(loopbackNames, name) == loopbackNames.end() && std::ranges::all_of(name, isNameByte) &&
           !name.starts_with('.') && !name.ends_with('.') && name.find("..") == std::string_view::npos;
}

void forEachName(std::string_view text, const std::function<void(std::string_view)>& visit) {
    std::string storage;
    text::forEachNonEmptyLine(text, [&](std::string_view line) {
        const auto name = candidate(line);
        if (!name) return;
        // A normalised name may live in `storage`, which the next line can overwrite, so a visitor
        // that keeps the name must copy it, as `parse` does.
        const std::string_view normalized = HostInput::normalizedHost(*name, storage);
        if (isValidListName(normalized)) visit(normalized);
    });
}

std::vector<std::string> parse(std::string_view text) {
    std::vector<std::string> names;
    names.reserve(text.size() / bytesPerExpectedName);
    forEachName(text, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

}  // namespace tolva::BlocklistParser
