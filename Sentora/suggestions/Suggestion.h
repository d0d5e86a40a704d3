#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/RemoteMatcher.h"
#include "wording/SuggestionCopy.h"

namespace sentora {

class IntelService;
struct HostSummary;

// What the Suggestions page makes of one destination no rule decided: why it is shown, what it
// proposes, and its words. A card and its swipe card both come from this one classification.
struct Suggestion {
    tolva::SuggestionCopy::Reason reason = tolva::SuggestionCopy::Reason::unknown;
    tolva::SuggestionAction action = tolva::SuggestionAction::review;
    std::string symbol;
    std::int64_t count = 1;
    std::string title;
    std::string body;

    friend bool operator==(const Suggestion&, const Suggestion&) = default;

    // Threat verdicts come from `intel`; without it nothing is known of the destination.
    static Suggestion classify(const HostSummary& summary, IntelService* intel);
    // Whether the app proves nothing about where it comes from: unsigned or tampered with, and
    // not part of the system (on this system: owned by no package, Flatpak or snap).
    static bool isUnverifiedApp(const HostSummary& summary);
};

// Where an answer to a suggestion applies.
namespace SuggestionScope {

// This server: the name the app asked for, else the resolved name, else the address.
tolva::RemoteMatcher server(const HostSummary& summary);
// The whole website: the name's registrable domain; none without a name, for an address literal
// and for a name that is itself a public suffix.
std::optional<tolva::RemoteMatcher> site(const HostSummary& summary);

}  // namespace SuggestionScope

}  // namespace sentora
