/*
 * Turns an answer to a suggestion into its effects: a stored rule, the destination settled in the
 * connection store, and a lesson for the autopilot. accept() works in that order; reviewDecision()
 * goes through it with the server's scope, while ignore() only settles. How the latest accept()
 * ended is kept in failure_ for the page to show.
 */
#include "suggestions/SuggestionAnswers.h"

#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "connections/HostSummary.h"
#include "flow/FlowEvent.h"
#include "foundation/Localization.h"
#include "scheduling/Scheduler.h"
#include "suggestions/Suggestion.h"

namespace sentora {
namespace {

// What the autopilot learns an answer from: the destination as a flow that just opened.
tolva::FlowEvent lessonOf(const HostSummary& summary, tolva::Date now) {
    // No verdict is set here: accept() hands the answer to learn() beside the event.
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::opened;
    event.timestamp = now;
    event.app = summary.app;
    event.pid = 0;
    event.remoteHost = summary.host;
    event.resolvedHost = summary.resolvedHost;
    event.remoteIP = summary.ip;
    event.remotePort = summary.port;
    event.proto = summary.proto;
    event.direction = tolva::Direction::outbound;
    return event;
}

}  // namespace

tolva::Rule SuggestionAnswers::rule(const HostSummary& summary, bool block, const tolva::RemoteMatcher& scope,
                                    tolva::Date now) {
    tolva::Rule made;
    made.id = tolva::UUID::random();
    made.app = summary.app;
    made.direction = tolva::Direction::outbound;
    made.remote = scope;
    made.proto = tolva::NetProto::any;
    made.action = block ? tolva::Action::deny : tolva::Action::allow;
    made.lifetime = tolva::Lifetime::forever();
    made.enabled = true;
    made.createdAt = now;
    return made;
}

RuleStore::Upserted SuggestionAnswers::accept(const HostSummary& summary, bool block,
                                              const tolva::RemoteMatcher& scope) {
    // One time serves both the rule's creation and the lesson's event.
    const auto now = services_.scheduler.now();
    auto stored = services_.rules.upsert(rule(summary, block, scope, now));
    if (stored) {
        failure_.clear();
        // The summary is read again for the lesson below, so the caller's object must stay
        // readable after the destination is settled.
        services_.connections.settle(summary.key);
    } else {
        failure_ = tolva::localizedFormat("The rule for %@ couldn't be saved: %@", {summary.title(), stored.error()});
    }
    // This stands outside the branch above, so the answer is learned even when its rule was not
    // stored. A null autopilot skips the lesson.
    if (services_.autopilot) {
        services_.autopilot->learn(lessonOf(summary, now), block, tolva::DecisionRecord::Source::suggestion);
    }
    return stored;
}

void SuggestionAnswers::ignore(const HostSummary& summary) { services_.connections.settle(summary.key); }

void SuggestionAnswers::reviewDecision(const HostSummary& summary, std::optional<tolva::Action> action) {
    if (!action) return;
    (void)accept(summary, *action == tolva::Action::deny, SuggestionScope::server(summary));
}

}  // namespace sentora
