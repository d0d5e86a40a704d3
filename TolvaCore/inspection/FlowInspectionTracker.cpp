#include "inspection/FlowInspectionTracker.h"

#include "inspection/TLSClientHello.h"
#include "rules/BuiltInRuleIDs.h"

namespace tolva {
namespace {

constexpr std::uint16_t httpsPort = 443;
constexpr std::uint16_t dnsPort = 53;

bool isHTTPPort(std::uint16_t port) { return port == 80 || port == 8080; }

// Whether a DNS stream (each message after its 16-bit length) stops inside a message: a server
// reads on until the message is whole, and so does the check of its queries.
bool stopsInsideAMessage(std::span<const std::uint8_t> stream) {
    std::size_t at = 0;
    while (stream.size() - at >= 2) {
        const std::size_t length = (std::size_t{stream[at]} << 8) | stream[at + 1];
        if (stream.size() - at - 2 < length) return true;
        at += 2 + length;
    }
    return at != stream.size();
}

// Whether the first bytes of a flow stop before what they begin (a TLS hello, a DNS message over
// TCP) can be judged: judging what has come so far would let it pass unread. The wait is bounded
// by the longest hello or message that is read.
bool waitsForMore(std::span<const std::uint8_t> bytes, const FlowEvent& event) {
    if (TLSClientHello::isIncompleteStart(bytes)) return true;
    if (event.proto != NetProto::tcp || event.remotePort != dnsPort) return false;
    // A whole hello is judged as it is, whatever length its first bytes would give a message.
    return stopsInsideAMessage(bytes) && !TLSClientHello::parse(bytes);
}

}  // namespace

FlowInspectionTracker::Plan FlowInspectionTracker::plan(const FlowEvent& event, const InspectionSettings& settings) {
    const bool tcp = event.proto == NetProto::tcp;
    const std::uint16_t port = event.remotePort;
    return {
        .inboundDNS = port == dnsPort,
        .outbound = (tcp && port == httpsPort && settings.tlsHandshake) ||
                    (tcp && isHTTPPort(port) && settings.plaintextDLP) || (port == dnsPort && settings.dnsTunneling),
    };
}

void FlowInspectionTracker::track(const FlowEvent& event) { flows_.insert_or_assign(event.id, event); }

void FlowInspectionTracker::finish(const UUID& id) { flows_.erase(id); }

bool FlowInspectionTracker::isTracking(const UUID& id) const { return flows_.contains(id); }

FlowInspectionTracker::Result FlowInspectionTracker::inspect(const UUID& id, std::uint64_t offset,
                                                             std::span<const std::uint8_t> bytes,
                                                             const InspectionSettings& settings, bool enforcing,
                                                             const InspectionPolicy::ThreatTest& isThreat) {
    const auto tracked = flows_.find(id);
    if (tracked == flows_.end()) return {};
    FlowEvent event = tracked->second;
    const bool http = isHTTPPort(event.remotePort);
    if (http && offset >= inspectionLimit) {
        finish(id);
        return {};
    }
    // A client may write its first message in pieces, or one longer than a peek.
    if (offset == 0 && waitsForMore(bytes, event)) return {PeekAction::waitForMore, std::nullopt};
    const auto decision = http && offset > 0 ? feed(bytes, event.remoteIP, settings.plaintextDLP)
                                             : InspectionPolicy::decide(bytes, event.remoteIP, event.remotePort,
                                                                        event.proto, settings, isThreat);
    event.inspection = decision.note;

    if (decision.block && enforcing) {
        finish(id);
        event.kind = FlowEvent::Kind::blocked;
        event.verdict = Action::deny;
        event.matchedRuleID = BuiltInRuleIDs::inspection;
        return {PeekAction::drop, std::move(event)};
    }

    // A block that is not enforced is still reported, with its reason in the note.
    event.kind = FlowEvent::Kind::inspected;
    const bool worthReporting = !decision.note.isEmpty() && (offset == 0 || !decision.note.findings.empty());
    std::optional<FlowEvent> emit = worthReporting ? std::optional(std::move(event)) : std::nullopt;
    if (http) return {PeekAction::peekMore, std::move(emit)};
    finish(id);
    return {PeekAction::allowRest, std::move(emit)};
}

InspectionPolicy::Verdict FlowInspectionTracker::feed(std::span<const std::uint8_t> bytes, std::string_view remoteIP,
                                                      bool plaintextDLP) {
    if (!plaintextDLP) return {};
    return InspectionPolicy::secretsVerdict(bytes, remoteIP, {});
}

}  // namespace tolva
