/*
 * Builds the user message of the prompt as a list of lines joined by line feeds. Outside text
 * passes through a filter that keeps each item short and adds no line of its own, so the layout of
 * sections stays under this code's control. Knowledge entries are first picked by distinct id,
 * then each is written as one bullet with its source.
 */
#include "knowledge/GroundedPrompt.h"

#include <algorithm>

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva::GroundedPrompt {

namespace {

// C0 and C1 controls (line feed, carriage return, NEL among them) and the line and paragraph
// separators: anything that could start a new line of the prompt.
bool breaksLine(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::string oneLine(std::string_view text) {
    std::string line;
    std::size_t kept = 0;
    for (const char32_t c : unicode::codePoints(text)) {
        if (breaksLine(c)) continue;
        // Dropped controls don't use up the limit, as only kept code points are counted: the 301st
        // ends the loop before it is appended.
        if (kept++ == maximumOutsideTextCodePoints) break;
        unicode::appendUTF8(line, c);
    }
    return line;
}

std::string factLine(const KnowledgeEntry& entry) {
    const std::string fact = entry.fact();
    const auto characters = unicode::characters(fact);
    std::string line = "- ";
    if (characters.size() <= maximumFactCharacters) {
        line += fact;
    } else {
        // The view points into `fact`, so its end gives the byte count to copy, and the 600th
        // character is never split.
        const std::string_view& last = characters[maximumFactCharacters - 1];
        line.append(fact.data(), static_cast<std::size_t>(last.data() + last.size() - fact.data()));
    }
    if (entry.source) line += " (source: " + entry.source->string() + ")";
    return line;
}

std::string build(std::string_view subject, const std::vector<std::string>& evidence,
                  const std::vector<KnowledgeEntry>& facts) {
    std::vector<const KnowledgeEntry*> used;
    for (const KnowledgeEntry& entry : facts) {
        // A repeated id takes no place: ids a, a, b fill two of the six.
        if (used.size() == maximumFacts) break;
        if (std::ranges::none_of(used, [&](const KnowledgeEntry* taken) { return taken->id == entry.id; })) {
            used.push_back(&entry);
        }
    }
    std::vector<std::string> lines{"SUBJECT: " + oneLine(subject), "", "EVIDENCE:"};
    for (const std::string& text : evidence) lines.push_back("- " + oneLine(text));
    if (evidence.empty()) lines.emplace_back("(none)");
    lines.emplace_back("");
    lines.emplace_back("FACTS:");
    for (const KnowledgeEntry* entry : used) lines.push_back(factLine(*entry));
    if (used.empty()) lines.emplace_back("(none)");
    return text::joined(lines, "\n");
}

}  // namespace tolva::GroundedPrompt
