#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/KnowledgeEntry.h"

// The request that makes the local model explain a destination from given facts only: a fixed
// system message, and a user message listing the subject, the evidence and knowledge entries.
namespace tolva::GroundedPrompt {

inline constexpr std::string_view systemPrompt =
    "You are a careful security analyst. Use only the FACTS and EVIDENCE below; never add anything they don't "
    "say. If they don't answer something, say that you don't know. Answer in three short, calm sentences, and end "
    "with what the user could check next.";

inline constexpr std::size_t maximumFacts = 6;
inline constexpr std::size_t maximumFactCharacters = 600;
// Subject and evidence texts come from the network (host names, feed entries): they are kept to
// one line of at most this many code points.
inline constexpr std::size_t maximumOutsideTextCodePoints = 300;

// "- " and the entry's fact cut to 600 characters, then its source.
std::string factLine(const KnowledgeEntry& entry);

// An outside text made safe for one prompt line: control characters and line breaks dropped,
// cut to its first code points.
std::string oneLine(std::string_view text);

// The user message: SUBJECT, EVIDENCE and FACTS (at most six distinct entries).
std::string build(std::string_view subject, const std::vector<std::string>& evidence,
                  const std::vector<KnowledgeEntry>& facts);

}  // namespace tolva::GroundedPrompt
