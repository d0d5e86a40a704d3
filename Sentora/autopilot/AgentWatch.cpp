/*
 * Turns batches of flow events into learned baselines, flags and the destination lists in the
 * filter settings. observe() sends each event down one of two paths: a connection stopped by the
 * agent guard rule can become a flag, while an outgoing flow that was let through updates its
 * agent's baseline, whose signals become flags. Changes to baselines are gathered: the debouncer
 * saves them and a timer pushes them, each covering many events. approve() feeds a destination
 * back into the baseline, whereas block() stores a deny rule. The tables have no lock, so all
 * calls and callbacks must stay on one thread.
 */
#include "autopilot/AgentWatch.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>

#include "Log.h"
#include "agents/AgentExplain.h"
#include "agents/AgentFlagCopy.h"
#include "assistant/AIEngine.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "foundation/AssignIfChanged.h"
#include "foundation/Localization.h"
#include "hosts/HostInput.h"
#include "hosts/PublicSuffix.h"
#include "rules/RuleStore.h"
#include "scheduling/Debouncer.h"
#include "security/SecurityPolicy.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

// An event carrying this rule's id was blocked for being a new destination of an agent;
// recordBlocked() depends on that match.
constexpr tolva::UUID agentGuardRuleID =
    tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::agentNewDestination);
constexpr std::uint16_t nameLookupPort = 53;
// How often the byte counts of flows that never closed are looked over.
constexpr double flowPurgeInterval = 60;

// What the watch learns from: outgoing flows the filter let through, name look-ups aside.
bool isObserved(const tolva::FlowEvent& event) {
    return event.direction == tolva::Direction::outbound && event.kind != tolva::FlowEvent::Kind::blocked &&
           event.verdict != tolva::Action::deny && event.remotePort != nameLookupPort;
}

}  // namespace

AgentWatch::AgentWatch(Services services, Scheduler& scheduler, tolva::AgentProcessResolver::Lookups lookups,
                       QObject* parent)
    : QObject(parent),
      rules_(services.rules),
      ai_(services.ai),
      scheduler_(scheduler),
      resolver_(std::move(lookups)),
      lastFlowPurge_(scheduler.now()),
      saver_(std::make_unique<Debouncer>(scheduler, saveDelay, saveLongestWait, [this] { save(); })) {
    // Loading comes first because pushBaselines() sends what was loaded, and does nothing if
    // loading set keepStoredBaselines_.
    loadBaselines();
    pushBaselines();
}

AgentWatch::~AgentWatch() { pushTask_.cancel(); }

void AgentWatch::loadBaselines() {
    if (!rules_) return;
    const auto database = rules_->db();
    if (!database) return;
    // There are three outcomes: an error, a success without a value, which leaves the baselines
    // empty, and a success with one, hence the double dereference below.
    auto stored = database->strictValue<tolva::AgentBaselines>(baselinesKey);
    if (!stored) {
        // Learning goes on in memory; what was learned before stays stored, and the filter keeps its lists.
        keepStoredBaselines_ = true;
        tolva::platform::logger("agents")->error("stored baselines unreadable, kept as they are: {}",
                                                 stored.error().message);
        return;
    }
    if (*stored) baselines_ = std::move(**stored);
}

void AgentWatch::setStatus(std::string status) {
    if (assignIfChanged(status_, std::move(status))) Q_EMIT statusChanged();
}

// ---- Observation ----

void AgentWatch::observe(std::span<const tolva::FlowEvent> events) {
    if (events.empty()) return;
    const auto now = scheduler_.now();
    bool learned = false;
    // observeOne() stands on the left of the || so that it runs for every event; the other way
    // round, the first event learned from would skip the rest of the batch.
    for (const auto& event : events) learned = observeOne(event, now) || learned;
    // One save and push request for the batch rather than one per event.
    if (learned) baselineChanged();
    forgetStaleFlows(now);
}

bool AgentWatch::observeOne(const tolva::FlowEvent& event, tolva::Date now) {
    // This check must come before isObserved(), which rejects blocked events. Blocks by other
    // rules fall through to it and are ignored.
    if (event.kind == tolva::FlowEvent::Kind::blocked && event.matchedRuleID == agentGuardRuleID) {
        recordBlocked(event, now);
        return false;
    }
    if (!isObserved(event)) return false;
    const auto& host = event.remoteHost ? event.remoteHost : event.resolvedHost;
    // Baselines are kept by host, so a flow without a name teaches nothing; recordBlocked()
    // accepts a bare address instead.
    if (!host || host->empty()) return false;
    const auto resolution = resolver_.resolve(event.app, event.pid, now);
    if (!resolution) return false;
    // Only agents' flows are followed: every other program's would fill the table for an hour.
    const std::int64_t delta = byteDelta(event, now);
    const auto& agent = resolution->agent;
    detect(agent);

    // Changed in place: a copy of a baseline with thousands of destinations for every event would
    // cost more than all the rest of the batch.
    auto& baseline = baselines_.try_emplace(agent.id, agent.id, now).first->second;
    // Progress is taken before this event is added to the baseline.
    const double progress = baseline.learningProgress(now);
    // An agent not yet in the map is announced even when its progress is 0; after that, only a
    // changed value is.
    if (const auto known = learningProgress_.find(agent.id);
        known == learningProgress_.end() || known->second != progress) {
        learningProgress_[agent.id] = progress;
        Q_EMIT learningProgressChanged();
    }
    const auto signals = baseline.observe(*host, delta, now);
    const auto key = tolva::AgentBaseline::destinationKey(*host);
    const auto entry = baseline.destinations.find(key);
    // The flag shows the destination's total as updated by observe(), not just this event's bytes;
    // without an entry for the destination, this event's share stands in.
    const std::int64_t sent = entry != baseline.destinations.end() ? entry->second.bytesOut : delta;

    for (const auto& signal : signals) {
        addFlag({.id = tolva::UUID::random(),
                 .agent = agent,
                 .signal = signal,
                 .destination = *host,
                 .bytesSent = sent,
                 .date = now,
                 .processName = resolution->viaChild ? std::optional(event.app.displayName()) : std::nullopt,
                 .blocked = false});
    }
    return true;
}

std::int64_t AgentWatch::byteDelta(const tolva::FlowEvent& event, tolva::Date now) {
    // Events carry a running total, and a flow seen for the first time starts from 0. Totals of
    // 500, 800, 200 and 350 give 500, 300, 0 and 150.
    auto& count = flowBytes_[event.id];
    // A count below the last one means the flow's counter started over: it is the new reference.
    std::uint64_t delta = event.bytesOut >= count.bytesOut ? event.bytesOut - count.bytesOut : 0;
    count = {event.bytesOut, now};
    // The entry goes only after the delta is taken, so the bytes of the closing event still count.
    if (event.kind == tolva::FlowEvent::Kind::closed) flowBytes_.erase(event.id);
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(delta, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
}

// A flow whose close never came (the filter restarted, the event was lost) is forgotten after an
// hour, so the table stays as small as the open flows.
void AgentWatch::forgetStaleFlows(tolva::Date now) {
    // This is checked when a batch arrives, so without events nothing is purged. The interval
    // spares most batches a walk through the whole table.
    if (now.secondsSince(lastFlowPurge_) < flowPurgeInterval) return;
    lastFlowPurge_ = now;
    std::erase_if(flowBytes_,
                  [&](const auto& entry) { return now.secondsSince(entry.second.lastSeen) > flowByteLifetime; });
}

void AgentWatch::recordBlocked(const tolva::FlowEvent& event, tolva::Date now) {
    const auto& name = event.remoteHost ? event.remoteHost : event.resolvedHost;
    // A connection stopped before its name was known is still worth showing, so the address takes
    // the name's place.
    const std::string host = name ? *name : event.remoteIP;
    if (host.empty()) return;
    const auto resolution = resolver_.resolve(event.app, event.pid, now);
    if (!resolution) return;
    const auto& agent = resolution->agent;
    const auto key = tolva::AgentBaseline::destinationKey(host);
    // An agent that keeps retrying gets one blocked flag for each destination key, not one for
    // each attempt. Just the flags still listed are compared, so a destination can be flagged
    // again once its flag is gone.
    const bool listed = std::ranges::any_of(flags_, [&](const tolva::AgentFlag& flag) {
        return flag.blocked && flag.agent.id == agent.id &&
               tolva::AgentBaseline::destinationKey(flag.destination) == key;
    });
    if (listed) return;
    detect(agent);
    addFlag({.id = tolva::UUID::random(),
             .agent = agent,
             .signal = tolva::AgentSignal::newDestination(key),
             .destination = host,
             .bytesSent = 0,
             .date = now,
             .processName = resolution->viaChild ? std::optional(event.app.displayName()) : std::nullopt,
             .blocked = true});
}

void AgentWatch::detect(const tolva::KnownAgent& agent) {
    // The index operator adds an empty entry for a new agent, which then differs from `agent` and
    // is announced; a repeated sighting emits nothing.
    if (assignIfChanged(detectedAgents_[agent.id], agent)) Q_EMIT detectedAgentsChanged();
}

void AgentWatch::addFlag(tolva::AgentFlag flag) {
    // The flag is copied into the list, because explain() below still needs it.
    flags_.insert(flags_.begin(), flag);
    // New flags go in at the front, so cutting the end drops the oldest: the 101st flag pushes out
    // the first.
    if (flags_.size() > flagLimit) flags_.resize(flagLimit);
    Q_EMIT flagsChanged();
    // The flag must be listed before it is explained: an engine may answer within the call, and
    // the reply is dropped when its flag is not in the list.
    explain(flag);
}

void AgentWatch::baselineChanged() {
    Q_EMIT baselinesChanged();
    saver_->request();
    schedulePush();
}

// ---- Saving and pushing ----

void AgentWatch::save() {
    // After a failed load, `baselines_` holds just what was learned since the start, and writing
    // it would replace the stored history.
    if (keepStoredBaselines_ || !rules_) return;
    const auto database = rules_->db();
    if (!database) return;
    // A failed write is logged and the baselines stay in memory; the next change asks for another
    // save.
    if (auto saved = database->setValue(baselines_, baselinesKey); !saved) {
        tolva::platform::logger("agents")->warn("could not save the baselines: {}", saved.error().message);
    }
}

void AgentWatch::schedulePush() {
    // A pending push is left alone rather than put off, so steady traffic cannot delay it for
    // ever. Changes at 0, 3 and 9 seconds share one push at 10, which reads the baselines as they
    // are then.
    if (pushTask_.isPending()) return;
    QPointer<AgentWatch> weak(this);
    pushTask_ = scheduler_.after(pushInterval, [weak] {
        if (weak) weak->pushBaselines();
    });
}

void AgentWatch::pushBaselines() {
    // This push covers all changes so far, so one still waiting would be redundant.
    pushTask_.cancel();
    // Lists made from baselines that could not be read would erase the filter's.
    if (!rules_ || keepStoredBaselines_) return;
    const auto now = scheduler_.now();
    std::map<std::string, std::vector<std::string>> lists;
    for (const auto& [agentID, baseline] : baselines_) {
        // An agent whose baseline gives no list is left out altogether, which is not the same as
        // an entry with an empty list.
        if (auto known = baseline.knownDestinations(now)) lists.emplace(agentID, std::move(*known));
    }
    // Much of what is learned, such as byte counts, leaves the lists as they were; the comparison
    // avoids editing the filter settings for nothing.
    if (lists == rules_->filterSettings().agentBaselines) return;
    rules_->editFilterSettings([&](tolva::FilterSettings& settings) { settings.agentBaselines = std::move(lists); });
}

// ---- Explanations, approval and blocking ----

void AgentWatch::explain(const tolva::AgentFlag& flag) {
    // Nothing is queued for later: a flag raised while the assistant is not ready has no
    // explanation until explain() is called for it again.
    if (!ai_ || !ai_->isReady()) return;
    QPointer<AgentWatch> weak(this);
    // The reply keeps the flag's id rather than a reference, since the list may have shifted or
    // shrunk by the time it comes.
    ai_->ask(std::string(tolva::AgentExplain::systemPrompt), tolva::AgentExplain::prompt(flag),
             [weak, id = flag.id](std::optional<std::string> reply) {
                 if (!weak) return;
                 auto text = tolva::AgentExplain::cleanReply(reply);
                 // A flag approved or blocked meanwhile needs no explanation any more.
                 const bool listed =
                     std::ranges::any_of(weak->flags_, [&](const auto& shown) { return shown.id == id; });
                 if (!text || !listed) return;
                 weak->explanations_[id] = std::move(*text);
                 Q_EMIT weak->explanationsChanged();
             });
}

void AgentWatch::removeFlags(const std::function<bool(const tolva::AgentFlag&)>& matches) {
    if (std::erase_if(flags_, matches) > 0) Q_EMIT flagsChanged();
}

void AgentWatch::forgetExplanation(const tolva::UUID& flagID) {
    if (explanations_.erase(flagID) > 0) Q_EMIT explanationsChanged();
}

void AgentWatch::approve(const tolva::AgentFlag& flag) {
    const auto key = tolva::AgentBaseline::destinationKey(flag.destination);
    // Besides the flag itself, blocked flags of the same agent and destination key go, as the
    // approval settles them too. Other agents' flags stay, and so do this agent's other flags that
    // were not blocked.
    removeFlags([&](const tolva::AgentFlag& listed) {
        return listed.id == flag.id || (listed.blocked && listed.agent.id == flag.agent.id &&
                                        tolva::AgentBaseline::destinationKey(listed.destination) == key);
    });
    forgetExplanation(flag.id);
    const auto now = scheduler_.now();
    // The agent may have no baseline yet, because a blocked connection raises a flag without
    // creating one.
    baselines_.try_emplace(flag.agent.id, flag.agent.id, now).first->second.approve(flag.destination, now);
    // This asks for a save and schedules a push; the direct push that follows cancels the
    // scheduled one, so the filter need not wait up to 10 seconds for the user's decision. In the
    // reverse order the timer would stay armed for nothing.
    baselineChanged();
    pushBaselines();
}

tolva::Rule AgentWatch::blockingRule(const tolva::AgentFlag& flag, tolva::Date now) {
    const auto key = tolva::AgentBaseline::destinationKey(flag.destination);
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.direction = tolva::Direction::outbound;
    rule.proto = tolva::NetProto::any;
    rule.action = tolva::Action::deny;
    rule.lifetime = tolva::Lifetime::forever();
    rule.enabled = true;
    rule.createdAt = now;
    rule.note = "Blocked by Agent profile: " + tolva::AgentFlagCopy::detail(flag);
    // The address case is tested first, since an address has no registrable domain. For names, a
    // flag on api.example.com gives a rule for example.com, which covers its other hosts as well.
    if (tolva::AgentBaseline::isAddressKey(key)) {
        rule.remote = tolva::RemoteMatcher::ip(key);
    } else if (auto site = tolva::PublicSuffix::registrableDomain(flag.destination)) {
        rule.remote = tolva::RemoteMatcher::domain(std::move(*site));
    } else {
        // A name with no website of its own ("localhost", a public suffix): only that very host.
        rule.remote = tolva::RemoteMatcher::host(tolva::HostInput::normalizedHost(flag.destination));
    }
    return rule;
}

void AgentWatch::block(const tolva::AgentFlag& flag, RuleStore& rules) {
    // The rule is stored before anything is removed, so a failure leaves the flag and its
    // explanation in place for another try.
    if (auto stored = rules.upsert(blockingRule(flag, scheduler_.now())); !stored) {
        setStatus(tolva::localizedFormat("Couldn't block %@: %@", {flag.destination, stored.error()}));
        return;
    }
    // Clears the sentence left by an earlier failure; setStatus() emits nothing if there was none.
    setStatus({});
    // Matching by id removes this flag alone, even if others name the same destination.
    removeFlags([&](const tolva::AgentFlag& listed) { return listed.id == flag.id; });
    forgetExplanation(flag.id);
}

}  // namespace sentora
