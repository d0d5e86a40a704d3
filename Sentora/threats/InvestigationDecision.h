#pragma once

#include <string>

#include "connections/HostSummary.h"
#include "foundation/Date.h"
#include "rules/RemoteMatcher.h"
#include "rules/Rule.h"

namespace sentora {

// What the user decides in the investigation sheet, as the one rule it stores.
class InvestigationDecision {
public:
    enum class Choice { blockEverywhere, blockForApp, trust };

    // The destination itself: its name, else its address.
    static tolva::RemoteMatcher exactDestination(const HostSummary& host);
    // Its whole website (the name's registrable domain), else its address. A name that is itself a
    // public suffix, or no website at all, is matched exactly: a rule never covers a suffix.
    static tolva::RemoteMatcher wholeSite(const HostSummary& host);

    // The rule of `choice`, made at `now`.
    static tolva::Rule rule(Choice choice, const HostSummary& host, tolva::Date now);
    // The confirmation once the rule is stored, and whether it allowed.
    static std::string confirmation(Choice choice, const HostSummary& host);
    static bool allows(Choice choice) { return choice == Choice::trust; }
    // What the sheet says when the rule could not be stored.
    static std::string failure(Choice choice);
};

}  // namespace sentora
