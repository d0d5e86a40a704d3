#pragma once

#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "knowledge/KnowledgeEntry.h"
#include "risk/RiskReport.h"
#include "threats/ThreatAssessment.h"

// What the assistant is asked about one destination of the investigation sheet: only its name,
// its warning signs and threat-list evidence, its score and the built-in knowledge chosen for it.
// Every text that came from outside (names, addresses, list and service texts) is cleaned first,
// so that nothing a destination or a feed controls can carry instructions into the prompt.
namespace sentora::EvidencePrompt {

// Facts listed under the answer, and given to the model, at most.
inline constexpr std::size_t maxFacts = 6;
// The memory's search for further knowledge: this many hits at this similarity at least.
inline constexpr std::size_t searchLimit = 3;
inline constexpr float searchSimilarity = 0.6f;

// The knowledge entries that concern the destination: its host's, its signs' framework entries
// and those of the lists that name it.
std::vector<tolva::KnowledgeEntry> matchedFacts(const HostSummary& host, const tolva::RiskReport& report,
                                                const tolva::ThreatAssessment& assessment);
// The text the memory is searched with.
std::string searchText(const HostSummary& host, const tolva::RiskReport& report,
                       const tolva::ThreatAssessment& assessment);
// `facts` and then the built-in entries the memory named that are not among them yet.
std::vector<tolva::KnowledgeEntry> withHits(std::vector<tolva::KnowledgeEntry> facts,
                                            const std::vector<std::string>& hitIDs);

std::string subject(const HostSummary& host);
std::vector<std::string> evidenceLines(const tolva::RiskReport& report, const tolva::ThreatAssessment& assessment);
// The grounded question for the model.
std::string prompt(const HostSummary& host, const tolva::RiskReport& report, const tolva::ThreatAssessment& assessment,
                   const std::vector<tolva::KnowledgeEntry>& facts);

}  // namespace sentora::EvidencePrompt
