#pragma once

#include <optional>
#include <string>

#include "net/NetworkTypes.h"
#include "rules/RemoteMatcher.h"
#include "rules/RuleStore.h"

namespace sentora {

class Autopilot;
class ConnectionStore;
class Scheduler;
struct HostSummary;

// The user's answers to suggestions: a lasting rule for this server, the whole website or the
// whole app, the destination taken off the list, and a lesson for the autopilot. GUI thread only.
class SuggestionAnswers {
public:
    struct Services {
        RuleStore& rules;
        ConnectionStore& connections;
        Autopilot* autopilot = nullptr;
        Scheduler& scheduler;
    };

    explicit SuggestionAnswers(Services services) : services_(services) {}

    // Stores the rule, then teaches the autopilot. The suggestion leaves the list only once its
    // rule is stored; when it could not be, it stays and `failure` says why.
    RuleStore::Upserted accept(const HostSummary& summary, bool block, const tolva::RemoteMatcher& scope);
    // Takes the destination off the list: no rule, no lesson.
    void ignore(const HostSummary& summary);
    // A card of the quick review: allow or block this server; a skipped card stays.
    void reviewDecision(const HostSummary& summary, std::optional<tolva::Action> action);

    // The last answer whose rule could not be stored, as a sentence for the user; empty when none.
    const std::string& failure() const { return failure_; }

    // The rule an answer stores: outbound, any port and protocol, lasting, for the app.
    static tolva::Rule rule(const HostSummary& summary, bool block, const tolva::RemoteMatcher& scope, tolva::Date now);

private:
    Services services_;
    std::string failure_;
};

}  // namespace sentora
