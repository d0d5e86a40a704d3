/*
 * Turns one destination's judgement into the text the assistant is asked about. The path starts
 * with matchedFacts, which picks knowledge from the host name, the risk factors' references and
 * the feeds that named the destination. searchText then supplies the words for a memory search,
 * and withHits appends what that search found. Last, prompt joins the subject, the evidence lines
 * and the chosen facts into one question. The functions share no state, so each result depends on
 * the arguments and the built-in knowledge alone.
 */
#include "threats/EvidencePrompt.h"

#include <algorithm>

#include "agents/AgentExplain.h"
#include "knowledge/GroundedPrompt.h"
#include "knowledge/KnowledgeBase.h"

namespace sentora::EvidencePrompt {
namespace {

// Every outside text used below goes through here. A new line of evidence has to as well, or its
// raw text would reach the prompt.
std::string clean(std::string_view text) { return tolva::AgentExplain::fact(text); }

}  // namespace

std::vector<tolva::KnowledgeEntry> matchedFacts(const HostSummary& host, const tolva::RiskReport& report,
                                                const tolva::ThreatAssessment& assessment) {
    std::vector<tolva::FrameworkRef> references;
    for (const auto& factor : report.factors)
        references.insert(references.end(), factor.refs.begin(), factor.refs.end());
    std::vector<std::string> feedNames;
    for (const auto& evidence : assessment.evidence) {
        // Evidence from other sources is left out, since only feed names are matched against the
        // knowledge entries.
        if (evidence.fromFeed) feedNames.push_back(evidence.source);
    }
    return tolva::KnowledgeBase::match(host.name(), references, feedNames);
}

std::string searchText(const HostSummary& host, const tolva::RiskReport& report,
                       const tolva::ThreatAssessment& assessment) {
    std::vector<std::string> parts{clean(host.title())};
    for (const auto& factor : report.factors) parts.push_back(clean(factor.text));
    for (const auto& evidence : assessment.evidence) parts.push_back(clean(evidence.detail));
    std::string text;
    // The separator goes before each part but the first, so "a" and "b" give "a. b" with nothing
    // trailing.
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ". " : "") + parts[i];
    return text;
}

std::vector<tolva::KnowledgeEntry> withHits(std::vector<tolva::KnowledgeEntry> facts,
                                            const std::vector<std::string>& hitIDs) {
    for (const auto& id : hitIDs) {
        // The check runs against the growing list, so an id that occurs twice in hitIDs is added
        // only once.
        if (std::ranges::any_of(facts, [&](const auto& fact) { return fact.id == id; })) continue;
        const auto& all = tolva::KnowledgeBase::all();
        const auto entry = std::ranges::find(all, id, &tolva::KnowledgeEntry::id);
        // An id with no built-in entry is skipped without an error.
        if (entry != all.end()) facts.push_back(*entry);
    }
    return facts;
}

std::string subject(const HostSummary& host) {
    // The app is dereferenced without a check, so the summary must carry one.
    return clean(host.title()) + " (" + clean(host.ip) + "), app " + clean(host.app->displayName());
}

std::vector<std::string> evidenceLines(const tolva::RiskReport& report, const tolva::ThreatAssessment& assessment) {
    std::vector<std::string> lines;
    for (const auto& factor : report.factors) {
        // The sign of the points decides the wording; a factor of 0 points reads "lowers".
        lines.push_back(clean(factor.text) + " (" + (factor.points > 0 ? "raises" : "lowers") + " the risk)");
    }
    for (const auto& evidence : assessment.evidence)
        lines.push_back(clean(evidence.source) + ": " + clean(evidence.detail));
    lines.push_back("Risk score " + std::to_string(report.score) + "/100");
    return lines;
}

std::string prompt(const HostSummary& host, const tolva::RiskReport& report, const tolva::ThreatAssessment& assessment,
                   const std::vector<tolva::KnowledgeEntry>& facts) {
    return tolva::GroundedPrompt::build(subject(host), evidenceLines(report, assessment), facts);
}

}  // namespace sentora::EvidencePrompt
