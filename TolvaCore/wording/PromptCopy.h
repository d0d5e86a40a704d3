#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autopilot/AutopilotDecision.h"

// The words of the connection prompt: who wants to connect, where the destination is, and what
// the autopilot recommends and why.
namespace tolva::PromptCopy {

// "“Firefox” wants to connect to".
std::string title(const std::string& app);

// The company, then the country, joined with " · "; nothing when both are absent or empty.
std::optional<std::string> placeLine(const std::optional<std::string>& country,
                                     const std::optional<std::string>& company);
inline std::optional<std::string> destinationLine(const std::optional<std::string>& country,
                                                  const std::optional<std::string>& company) {
    return placeLine(country, company);
}

// "Vigila suggests blocking this: it happened at night and the app isn't from a verified
// developer." — up to two reasons that agree with the leaning, strongest first; the habit's
// sentence when remembered decisions decided. Nothing without a decision.
std::optional<std::string> recommendation(const std::optional<AutopilotDecision>& decision);

// Whether the prompt leans to blocking, and how sure: an override blocks with the given
// confidence; without a decision the fallback; else the decision's deny probability.
std::pair<bool, double> leaning(const std::optional<AutopilotDecision>& decision, bool override, bool fallback,
                                double confidence);

// "You blocked 3 similar connections before, like a.com, b.com, and c.com."
std::string similarDecision(const LearnedHabit& habit);

// The phrase of a feature key ("night" gives "it happened at night", "brand:Acme" gives "it
// belongs to Acme"); nothing for keys without one.
std::optional<std::string> reasonPhrase(std::string_view featureKey);

// The names as a natural list in the language of the translations; joined with ", " when the
// locale data cannot.
std::string listText(const std::vector<std::string>& names);

}  // namespace tolva::PromptCopy

namespace tolva {

// The short name of a kind of traffic ("crash reports").
std::string title(HostConcept hostConcept);

}  // namespace tolva
