/*
 * Builds the user text for the language model from a flag and filters what the model answers. On
 * the way in, prompt lists the facts one per line and passes the destination and process name
 * through fact. On the way out, cleanReply trims, measures, strips bold markers and searches for
 * judging words, in that order. Nothing is kept between calls.
 */
#include "agents/AgentExplain.h"

#include <algorithm>
#include <vector>

#include "agents/AgentFlag.h"
#include "agents/AgentFlagCopy.h"
#include "foundation/Unicode.h"

namespace tolva::AgentExplain {
namespace {

// Words that judge or advise; a reply holding any of them, even inside a longer word, is dropped.
constexpr std::string_view judgingPhrases[] = {"safe",       "malicious",  "dangerous", "harmless",
                                               "suspicious", "you should", "block it",  "allow it"};

constexpr std::string_view boldMarker = "**";

// Line breaks are not kept, so an outside text cannot begin a "- " line of its own among the
// facts.
bool isFactCharacter(char32_t c) {
    return unicode::isAlphanumeric(c) || c == U'.' || c == U':' || c == U'-' || c == U'_' || c == U' ';
}

std::vector<std::string> observationLines(const AgentFlag& flag) {
    using AgentFlagCopy::byteText;
    // The signal's kind is tested before the blocked mark, so a spike is described as a spike
    // whatever that mark says.
    if (const auto* spike = std::get_if<AgentSignal::UploadSpike>(&flag.signal.value())) {
        return {"Observation: data sent by this agent in the last hour: " + byteText(spike->bytes) + ".",
                "Busiest hour before: " + byteText(spike->usual)};
    }
    if (flag.blocked) {
        return {
            "Observation: this agent tried to reach a destination it never contacted since Vigila started "
            "learning its habits.",
            "Action taken: Vigila blocked the connection because the Agent profile mode is on. The user can "
            "allow it."};
    }
    return {"Observation: first time this agent contacted this destination since Vigila started learning its habits.",
            "Data sent to it so far: " + byteText(flag.bytesSent)};
}

std::string withoutBoldMarkers(std::string text) {
    // The search resumes at the same place because the erase moves the following text there:
    // "****" loses both pairs, "***" keeps one star.
    for (std::size_t at = text.find(boldMarker); at != std::string::npos; at = text.find(boldMarker, at)) {
        text.erase(at, boldMarker.size());
    }
    return text;
}

}  // namespace

std::string fact(std::string_view text) { return unicode::keepingCodePoints(text, isFactCharacter, maxFactLength); }

std::string prompt(const AgentFlag& flag) {
    std::vector<std::string> lines{"Agent: " + flag.agent.name, "Destination: " + fact(flag.destination)};
    if (flag.processName) lines.push_back("Process that connected: " + fact(*flag.processName));
    std::ranges::move(observationLines(flag), std::back_inserter(lines));

    std::string text = "Facts:";
    for (const auto& line : lines) text += "\n- " + line;
    return text + "\n\nExplain this observation.";
}

std::optional<std::string> cleanReply(const std::optional<std::string>& reply) {
    if (!reply) return std::nullopt;
    const std::string_view trimmed = unicode::trimmingWhitespace(*reply);
    // Length is counted after trimming but with the bold markers still in, so they use up part of
    // the limit.
    if (trimmed.empty() || unicode::characterCount(trimmed) > maxReplyLength) return std::nullopt;
    std::string cleaned = withoutBoldMarkers(std::string(trimmed));
    // The markers are already gone here, so "mali**cious" cannot hide a word from the search. Only
    // this copy is lower-cased; the reply shown keeps its case.
    const std::string lowered = unicode::lowercased(cleaned);
    const bool judges =
        std::ranges::any_of(judgingPhrases, [&](std::string_view phrase) { return lowered.contains(phrase); });
    if (judges) return std::nullopt;
    return cleaned;
}

}  // namespace tolva::AgentExplain
