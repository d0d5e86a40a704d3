/*
 * Turns a security level into a fixed set of switches and tests single flows against some of them.
 * policy() builds the switches, and reason() walks through its tests in order and returns the
 * first one that refuses the flow, or nothing. Inbound denial, explicit allow and the agent guard
 * are set here as switches, but reason() does not test them. A reason can also be recovered from
 * its rule ID and put into a sentence for the user.
 */
#include "security/SecurityPolicy.h"

#include <algorithm>
#include <string_view>

#include "flow/FlowContext.h"
#include "foundation/Localization.h"
#include "hosts/Categorizer.h"

namespace tolva {
namespace {

template <std::size_t N>
bool listed(const std::array<std::uint16_t, N>& ports, std::uint16_t port) {
    return std::ranges::find(ports, port) != ports.end();
}

// A flow without an address counts as not private, so reason() can refuse it for a plaintext port
// but not as a sharing service.
bool isPrivate(const FlowContext& flow) { return flow.address() && flow.address()->isPrivate(); }

}  // namespace

std::optional<SecurityPolicy::Reason> SecurityPolicy::reason(const FlowContext& flow,
                                                             const Categorizer& categorizer) const {
    const bool outbound = flow.direction == Direction::outbound;
    // A private flow on a port that is not listed is not finished here; it goes on to the app,
    // telemetry and drive tests below.
    if (blockLANServices && outbound && isPrivate(flow)) {
        if (listed(lanServicePorts, flow.remotePort)) return Reason::lanService;
    } else if (outbound && !isPrivate(flow) && flow.proto != NetProto::udp &&
               blockedPlaintextPorts.contains(flow.remotePort)) {
        // The port set is its own switch: while it is empty, as for home and agent, this branch is
        // never taken.
        return Reason::plaintext;
    }
    // Platform binaries are exempt before the signature is looked at. For other apps a signing ID
    // alone is not enough: an invalid signature refuses them too.
    if (blockUnsigned && !flow.app().isPlatformBinary && (!flow.app().signingID || flow.app().signatureInvalid))
        return Reason::unsignedApp;
    if (blockTelemetry) {
        // The flow's own host name is preferred and the resolved one is the fallback. With
        // neither, the categorizer gets no name and has to judge by address, protocol and port.
        const auto& host = flow.remoteHost() ? flow.remoteHost() : flow.resolvedHost();
        const auto category = categorizer.category(host ? std::optional<std::string_view>(*host) : std::nullopt,
                                                   flow.remoteIP(), flow.proto, flow.remotePort);
        if (category == Category::telemetry) return Reason::telemetry;
    }
    if (blockExternalDrives && flow.fromExternalDrive) return Reason::externalDrive;
    return std::nullopt;
}

// Either test is enough, and neither looks at direction or protocol: port 53 counts at a public
// address, and any port counts at a private one.
bool SecurityPolicy::isEssential(const FlowContext& flow) {
    return listed(essentialPorts, flow.remotePort) || isPrivate(flow);
}

// Recomputes each reason's ID and compares, so there is no reverse table to maintain; an ID that
// belongs to no reason gives nothing.
std::optional<SecurityPolicy::Reason> SecurityPolicy::reasonForRuleID(const UUID& id) {
    for (const auto reason : allCases<Reason>()) {
        if (ruleID(reason) == id) return reason;
    }
    return std::nullopt;
}

std::string SecurityPolicy::text(Reason reason) {
    switch (reason) {
        case Reason::inbound: return localized("Incoming connection (security mode)");
        case Reason::lanService: return localized("Sharing service on the local network (security mode)");
        case Reason::telemetry: return localized("Telemetry (security mode)");
        case Reason::unsignedApp: return localized("Unsigned app (security mode)");
        case Reason::plaintext: return localized("Unencrypted port (security mode)");
        case Reason::notExplicitlyAllowed: return localized("Not explicitly allowed (Under attack)");
        case Reason::externalDrive: return localized("Launched from an external drive (USB Network Protection)");
        case Reason::agentNewDestination: return localized("New destination for an AI agent (Agent profile)");
    }
    return {};
}

// Switches left out of an initializer keep their defaults, off or empty. The named ones must
// follow the declaration order of the struct.
SecurityPolicy policy(SecurityLevel level) {
    std::set<std::uint16_t> plaintext(SecurityPolicy::plaintextPorts.begin(), SecurityPolicy::plaintextPorts.end());
    // Paranoid and underAttack block nine ports, the seven plaintext ones plus 80 and 8080;
    // coffeeShop leaves those two open.
    std::set<std::uint16_t> plaintextAndWeb = plaintext;
    plaintextAndWeb.insert({80, 8080});

    switch (level) {
        case SecurityLevel::home: return SecurityPolicy{.autoAllowPlatformBinaries = true};
        case SecurityLevel::agent: return SecurityPolicy{.autoAllowPlatformBinaries = true, .agentGuard = true};
        case SecurityLevel::coffeeShop:
            return SecurityPolicy{
                .denyInbound = true,
                .blockLANServices = true,
                .blockedPlaintextPorts = plaintext,
                .autoAllowPlatformBinaries = true,
            };
        // Both levels share one set of switches and differ only in `explicitAllowOnly`.
        case SecurityLevel::paranoid:
        case SecurityLevel::underAttack:
            return SecurityPolicy{
                .denyInbound = true,
                .blockLANServices = true,
                .blockTelemetry = true,
                .blockUnsigned = true,
                .blockedPlaintextPorts = plaintextAndWeb,
                .autoAllowPlatformBinaries = false,
                .explicitAllowOnly = level == SecurityLevel::underAttack,
                .blockExternalDrives = true,
            };
    }
    return SecurityPolicy{};
}

}  // namespace tolva
