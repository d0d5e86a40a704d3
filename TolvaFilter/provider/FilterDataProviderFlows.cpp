// The source's callbacks: the verdict on each new flow, the bytes of flows the filter reads
// (DNS answers inbound, protocol inspection outbound) and the reports of allowed flows.

#include <netinet/in.h>
#include <spdlog/spdlog.h>

#include "hosts/HostInput.h"
#include "names/ResolverMonitor.h"
#include "naming/ConnectionFilter.h"
#include "naming/PassiveDNSPolicy.h"
#include "net/IPAddress.h"
#include "provider/FilterDataProvider.h"

namespace tolva {
namespace {

// Text that does not parse as an address counts as not loopback, so such a flow goes on to be
// judged. For IPv4 the whole 127 block matches, for IPv6 the single address ::1.
bool isLoopback(const std::string& remoteIP) {
    const auto address = IPAddress::parse(remoteIP);
    if (!address) return false;
    if (address->family() == IPAddress::Family::v4) return address->bytes()[0] == 127;
    return address->description() == "::1";
}

// UDP-Lite is UDP with a checksum of its choosing: rules for UDP hold for it.
NetProto protocolOf(int socketProtocol) {
    // A protocol without a case here, SCTP for one, becomes any instead of failing, so its flows
    // still reach the rules.
    switch (socketProtocol) {
        case IPPROTO_TCP: return NetProto::tcp;
        case IPPROTO_UDP:
        case IPPROTO_UDPLITE: return NetProto::udp;
        case IPPROTO_ICMP:
        case IPPROTO_ICMPV6: return NetProto::icmp;
        default: return NetProto::any;
    }
}

// The application's token wins over the process's when the flow carries both. The span views bytes
// held through the flow and copies nothing, so the flow must outlive it.
std::optional<std::span<const std::uint8_t>> auditTokenOf(const FlowDescription& flow) {
    if (flow.appAuditToken) return std::span<const std::uint8_t>(*flow.appAuditToken);
    if (flow.processAuditToken) return std::span<const std::uint8_t>(*flow.processAuditToken);
    return std::nullopt;
}

}  // namespace

// The application is the process that registered over the link, not whatever runs its program:
// anyone may start that program, with a library of their own loaded into it.
bool FilterDataProvider::isApplicationProcess(const ResolvedIdentity& identity) const {
    // Each missing piece answers no, as does having no server connected: the flow then goes
    // through the rules like any other program's.
    if (identity.unidentified || identity.pid <= 0 || !identity.executable) return false;
    const auto current = server();
    return current && current->isRegisteredApplication(identity.pid, *identity.executable);
}

// Fills in what the flow itself tells; verdict, matched rule and resolved name are left to the
// callers. Nothing comes back only when the flow has no remote endpoint.
std::optional<FlowEvent> FilterDataProvider::eventFor(const SourceFlow& flow, const ResolvedIdentity& identity,
                                                      Date now) {
    const auto& description = flow.description();
    if (!description.remoteEndpoint) return std::nullopt;
    const auto& endpoint = *description.remoteEndpoint;

    FlowEvent event;
    event.id = description.identifier;
    event.kind = FlowEvent::Kind::opened;
    event.timestamp = now;
    event.app = identity.app;
    event.pid = identity.pid;
    event.remoteHost = description.remoteHostname;
    // Addresses always appear in one form, whatever form the source wrote them in.
    const auto address = IPAddress::parse(endpoint.host);
    // A host that is no address is kept as written, and the name lookup and the rules then see
    // that text.
    event.remoteIP = address ? address->description() : endpoint.host;
    event.remotePort = endpoint.port;
    event.proto = protocolOf(description.socketProtocol);
    event.direction = description.direction == FlowDirection::inbound ? Direction::inbound : Direction::outbound;
    return event;
}

// Answers at once when the program's identity is already known. Otherwise it returns pause, and
// resolveAndResume delivers the real verdict later, so a slow identity check never holds up the
// source's callback.
NewFlowVerdict FilterDataProvider::handleNewFlow(const std::shared_ptr<SourceFlow>& flow) {
    if (!flow->description().isSocketFlow) return NewFlowVerdict::allow();
    const auto& description = flow->description();
    if (const auto identity = identities_->known(auditTokenOf(description), description.program)) {
        return decideNewFlow(flow, *identity);
    }
    // A program seen for the first time is read and checked on a worker: this flow waits for
    // it, the flows of every other program go on.
    identityWork_.async([weak = weak_from_this(), flow] {
        // The queued work holds the flow but only a weak reference to the provider, so waiting
        // work does not prolong the provider's life.
        if (auto self = weak.lock()) self->resolveAndResume(flow);
    });
    return NewFlowVerdict::pause();
}

void FilterDataProvider::resolveAndResume(const std::shared_ptr<SourceFlow>& flow) {
    const auto& description = flow->description();
    const auto verdict = decideNewFlow(flow, identities_->resolve(auditTokenOf(description), description.program));
    // A pause here means decideNewFlow has already handed the flow to the work queue, which
    // resumes it; resuming it here too would answer it twice.
    if (verdict.kind != NewFlowVerdict::Kind::pause) flow->resume(verdict);
}

// The steps run in a fixed order: names are learned or looked up first, then loopback, enforcement
// and the application's own flows are settled, and only then is the engine asked. What the engine
// leaves open becomes a prompt or the default action.
NewFlowVerdict FilterDataProvider::decideNewFlow(const std::shared_ptr<SourceFlow>& flow,
                                                 const ResolvedIdentity& identity) {
    const Date now = environment_.clock.now();
    auto found = eventFor(*flow, identity, now);
    if (!found) return NewFlowVerdict::allow();
    FlowEvent& event = *found;
    tracker_.prefetch(event.id);

    if (event.remoteHost) {
        // A flow that brings its own name teaches it, as a DNS answer would: a later flow to the
        // same address without a name can then find it in the lookup below. Unidentified programs
        // teach nothing.
        if (!identity.unidentified && PassiveDNSPolicy::shouldKeep(*event.remoteHost, event.remotePort)) {
            const std::vector<DNSParser::Mapping> carried{
                {event.remoteIP, HostInput::normalizedHost(*event.remoteHost), 600}};
            dns_.insert(event.app, identity.pid, identity.uid, carried, now);
            learned(carried);
        }
    } else if (!ConnectionFilter::isDNSPort(event.remotePort)) {
        // Flows to a DNS port skip this lookup; for others without a name, the engine gets the one
        // this program was told for the address.
        event.resolvedHost = dns_.name(event.remoteIP, event.app, now);
        if (!event.resolvedHost && resolver_) {
            // The resolver may have answered this program a moment ago, its report still unread.
            resolver_->catchUp();
            event.resolvedHost = dns_.name(event.remoteIP, event.app, now);
        }
    }

    // Checked after the names are learned but before any event is queued, so loopback flows are
    // neither judged nor shown.
    if (isLoopback(event.remoteIP)) return NewFlowVerdict::allow();

    // One snapshot serves the whole decision. A push may replace the inputs meanwhile, yet engine,
    // default action and generation still belong together.
    const auto snapshot = inputs_.load();
    const DecisionInputs& inputs = *snapshot;
    // The application's own flows pass before every rule, and are shown like any other.
    if (!inputs.enforcing || isApplicationProcess(identity)) {
        // Even here the flow goes through allowFlow with the inspection policy, not straight to an
        // allow verdict.
        event.verdict = Action::allow;
        return allowFlow(std::move(event), inputs.inspection);
    }

    const auto decision = decide(event, identity.unidentified, inputs, now);
    // Worked out before the switch because both settled branches move the event away.
    const auto reuse = reuseOf(flow->description(), event, identity, inputs, decision);
    switch (decision.kind()) {
        case Decision::Kind::allow: {
            event.verdict = Action::allow;
            event.matchedRuleID = decision.ruleID();
            auto verdict = allowFlow(std::move(event), inputs.inspection);
            // A flow whose bytes are read is judged again by them.
            if (verdict.kind == NewFlowVerdict::Kind::allow) verdict.reusable = reuse;
            return verdict;
        }
        case Decision::Kind::deny: {
            event.verdict = Action::deny;
            event.matchedRuleID = decision.ruleID();
            event.kind = FlowEvent::Kind::blocked;
            batcher_.add(std::move(event));
            auto verdict = NewFlowVerdict::drop();
            verdict.reusable = reuse;
            return verdict;
        }
        case Decision::Kind::ask: break;
    }
    // A prompt would name a program the flow may not be: an unidentified one takes the default.
    if (inputs.promptsEnabled && !identity.unidentified && applicationIsRegistered()) {
        // The work queue decides the flow once more before asking, so a rule or answer applied
        // there in the meantime settles it without a prompt.
        work_.async([self = shared_from_this(), paused = PausedFlow{flow, std::move(event)}]() mutable {
            self->prompt(std::move(paused));
        });
        return NewFlowVerdict::pause();
    }
    return defaultVerdict(std::move(event), inputs);
}

// Tells whether the source may repeat this verdict for later flows without asking. An empty result
// is the cautious one, and each test below names something that a repeated verdict could get
// wrong.
std::optional<NewFlowVerdict::Reuse> FilterDataProvider::reuseOf(const FlowDescription& flow, const FlowEvent& event,
                                                                 const ResolvedIdentity& identity,
                                                                 const DecisionInputs& inputs,
                                                                 const Decision& decision) const {
    if (decision.kind() == Decision::Kind::ask || !flow.program || identity.unidentified) return std::nullopt;
    // The application is recognised by its process, not its program, so a verdict on its program
    // must not be repeated for another process. With no server to ask, nothing can be ruled out
    // and nothing is reusable.
    if (const auto current = server();
        !current || current->isApplicationProgram(identity.app.path, identity.executable)) {
        return std::nullopt;
    }
    // This tests the raw protocol rather than protocolOf: UDP-Lite is judged by the rules for UDP,
    // but its verdicts are not reused.
    if (event.direction != Direction::outbound ||
        (flow.socketProtocol != IPPROTO_TCP && flow.socketProtocol != IPPROTO_UDP)) {
        return std::nullopt;
    }
    // The kernel sees no name at the call: a decision that a name could change stays here.
    if (event.remoteHost || event.resolvedHost || !inputs.engine->decisionsHoldPerDestination()) return std::nullopt;
    // The generation comes from the same snapshot as the decision, which ties the verdict to the
    // inputs it was made with.
    return NewFlowVerdict::Reuse{.generation = inputs.generation, .rule = decision.ruleID()};
}

// Records a flow whose answer was settled earlier: the engine is not asked again, and the given
// rule is only noted on the event. Unlike handleNewFlow it never pauses, so an unknown identity is
// resolved on the spot.
NewFlowVerdict FilterDataProvider::handleAnsweredFlow(const std::shared_ptr<SourceFlow>& flow, bool allowed,
                                                      const std::optional<UUID>& rule) {
    const auto& description = flow->description();
    const auto token = auditTokenOf(description);
    auto known = identities_->known(token, description.program);
    const auto identity = known ? std::move(*known) : identities_->resolve(token, description.program);
    auto event = eventFor(*flow, identity, environment_.clock.now());
    if (!event) return NewFlowVerdict::allow();
    tracker_.prefetch(event->id);
    event->matchedRuleID = rule;
    if (allowed) {
        event->verdict = Action::allow;
        return recordAllowed(std::move(*event), NewFlowVerdict::allow());
    }
    event->verdict = Action::deny;
    event->kind = FlowEvent::Kind::blocked;
    batcher_.add(std::move(*event));
    return NewFlowVerdict::drop();
}

// Callers store the names in dns_ before calling this, so whoever reacts to the notice already
// finds them there.
void FilterDataProvider::learned(const std::vector<DNSParser::Mapping>& mappings) {
    std::vector<std::string> addresses;
    addresses.reserve(mappings.size());
    for (const auto& mapping : mappings) addresses.push_back(mapping.ip);
    environment_.source.namesLearned(addresses);
}

Decision FilterDataProvider::decide(const FlowEvent& event, bool unidentified, const DecisionInputs& inputs, Date now) {
    FlowContext context(event);
    context.unidentified = unidentified;
    // The drive is looked up only when the engine has a use for the answer, which spares the other
    // flows that check.
    context.fromExternalDrive = inputs.engine->judgesExternalDrives() && identities_->isOnExternalDrive(event.app.path);
    if (!unidentified) context.agentID = agentID(event, inputs, now);
    return inputs.engine->decide(context, lifetimes_);
}

// Only outbound flows are matched to an agent, and only while the engine guards agents; otherwise
// the lookup is skipped.
std::optional<std::string> FilterDataProvider::agentID(const FlowEvent& event, const DecisionInputs& inputs, Date now) {
    if (!inputs.engine->guardsAgents() || event.direction != Direction::outbound) return std::nullopt;
    return agents_->agentID(event.app, event.pid, now);
}

// No rule is noted on the event, which sets a default verdict apart from one made by a rule.
NewFlowVerdict FilterDataProvider::defaultVerdict(FlowEvent&& event, const DecisionInputs& inputs) {
    if (inputs.defaultAllow) {
        event.verdict = Action::allow;
        return allowFlow(std::move(event), inputs.inspection);
    }
    event.verdict = Action::deny;
    event.kind = FlowEvent::Kind::blocked;
    batcher_.add(std::move(event));
    return NewFlowVerdict::drop();
}

// ---- Bytes ----

DataVerdict FilterDataProvider::handleInboundData(const SourceFlow& flow, std::uint64_t offset,
                                                  std::span<const std::uint8_t> bytes) {
    // The limit applies to where a chunk starts: one that begins exactly at the limit is still
    // parsed whole, and the first one beyond it ends the reading of this flow.
    if (offset > inboundReadLimit) return DataVerdict::allow();
    const auto& description = flow.description();
    const bool datagram = description.isSocketFlow && description.socketProtocol == 17;
    // Over UDP the chunk is parsed as a DNS message by itself; over TCP each message follows a
    // two-byte length, hence the separate parser.
    const auto mappings = datagram ? DNSParser::parse(bytes) : DNSParser::parseStream(bytes);
    if (!mappings.empty()) {
        // Who was told: the answers serve that program, or everyone when it is the system's
        // resolver; an unidentified program's serve no one, since all such programs share a name.
        const auto learner = identities_->resolve(auditTokenOf(description), description.program);
        if (!learner.unidentified) {
            dns_.insert(learner.app, learner.pid, learner.uid, mappings, environment_.clock.now());
            learned(mappings);
        }
    }
    // The names are stored before this verdict lets the answer through, so they are in place by
    // the time the program can connect to the address it was given.
    return DataVerdict::passAndPeek(bytes.size(), inboundPeekSize);
}

// These names are entered as shared, not under one program.
void FilterDataProvider::learnSystemNames(const std::vector<DNSParser::Mapping>& mappings) {
    dns_.insertShared(mappings, environment_.clock.now());
    learned(mappings);
}

DataVerdict FilterDataProvider::handleOutboundData(const SourceFlow& flow, std::uint64_t offset,
                                                   std::span<const std::uint8_t> bytes) {
    const auto inputs = inputs_.load();
    // The test runs inside inspect, while mutex_ is held, so it must not take that mutex. It reads
    // the snapshot loaded above, which outlives the call.
    const InspectionPolicy::ThreatTest isThreat = [&inputs](std::string_view host) {
        return inputs->engine->isThreatHost(host);
    };
    FlowInspectionTracker::Result result;
    {
        std::lock_guard lock(mutex_);
        result = inspection_.inspect(flow.identifier(), offset, bytes, inputs->inspection, inputs->enforcing, isThreat);
    }
    // The event is queued after the lock is released, so the batcher is never entered with mutex_
    // held from here.
    if (result.emit) batcher_.add(std::move(*result.emit));
    switch (result.action) {
        case FlowInspectionTracker::PeekAction::allowRest: return DataVerdict::allow();
        case FlowInspectionTracker::PeekAction::peekMore:
            return DataVerdict::passAndPeek(bytes.size(), FlowInspectionTracker::peekSize);
        case FlowInspectionTracker::PeekAction::drop: return DataVerdict::drop();
        case FlowInspectionTracker::PeekAction::waitForMore:
            // Nothing is passed, so the same bytes come back with more behind them. With 300 bytes
            // in hand the next window is 300 plus peekSize; asking for peekSize alone might bring
            // nothing new.
            return DataVerdict::passAndPeek(0, bytes.size() + FlowInspectionTracker::peekSize);
    }
    return DataVerdict::allow();
}

// The end of a direction changes nothing here; the flow's inspection is finished when its closed
// report reaches handleReport.
DataVerdict FilterDataProvider::handleInboundDataComplete(const SourceFlow&) { return DataVerdict::allow(); }

DataVerdict FilterDataProvider::handleOutboundDataComplete(const SourceFlow&) { return DataVerdict::allow(); }

// ---- Reports ----

void FilterDataProvider::handleReport(const FlowReport& report) {
    if (!report.flow) return;
    tracker_.prefetch(report.flow->identifier());
    FlowEvent::Kind kind;
    switch (report.event) {
        // The braces end the lock's scope with this case, so the tracker and the batcher below run
        // without mutex_.
        case FlowReport::Event::flowClosed: {
            kind = FlowEvent::Kind::closed;
            std::lock_guard lock(mutex_);
            inspection_.finish(report.flow->identifier());
            break;
        }
        case FlowReport::Event::statistics: kind = FlowEvent::Kind::stats; break;
        // Other events must leave here, since kind has no value for them.
        default: return;
    }
    // When the tracker returns no event for the flow, nothing is reported.
    auto updated = tracker_.update(report.flow->identifier(), kind, environment_.clock.now(), report.bytesInboundCount,
                                   report.bytesOutboundCount);
    if (updated) batcher_.add(std::move(*updated));
}

}  // namespace tolva
