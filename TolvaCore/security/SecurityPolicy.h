#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "rules/BuiltInRuleIDs.h"
#include "security/SecurityLevel.h"

namespace tolva {

class Categorizer;
class FlowContext;

// The switches a security mode lays over the user's rules.
struct SecurityPolicy {
    // Why a switch refused a flow; the raw values are the case names ("unsigned" for
    // `unsignedApp`, a C++ keyword). The position in this order numbers the pseudo-rule.
    enum class Reason {
        inbound,
        lanService,
        telemetry,
        unsignedApp,
        plaintext,
        notExplicitlyAllowed,
        externalDrive,
        agentNewDestination,
    };

    static constexpr std::array<std::uint16_t, 7> plaintextPorts = {21, 23, 25, 110, 143, 389, 1883};
    static constexpr std::array<std::uint16_t, 8> lanServicePorts = {22, 139, 445, 548, 3389, 5900, 7000, 3283};
    static constexpr std::array<std::uint16_t, 3> essentialPorts = {53, 853, 5353};

    bool denyInbound = false;                       // an inbound flow no rule governs is denied
    bool blockLANServices = false;                  // outbound flows to sharing ports of private addresses
    bool blockTelemetry = false;                    // flows the categorizer calls telemetry
    bool blockUnsigned = false;                     // unsigned or badly signed apps
    std::set<std::uint16_t> blockedPlaintextPorts;  // outbound non-UDP to public addresses
    bool autoAllowPlatformBinaries = false;         // with the filter setting
    bool explicitAllowOnly = false;                 // outbound flows no rule governs are denied unless essential
    bool blockExternalDrives = false;
    bool agentGuard = false;  // AI agents reach only the destinations of their baseline

    // The first switch that refuses the flow among sharing services, unencrypted ports, unsigned
    // apps, telemetry and external drives. The other reasons are the rule engine's to decide.
    std::optional<Reason> reason(const FlowContext& flow, const Categorizer& categorizer) const;
    // Flows that stay allowed under `explicitAllowOnly` and that the agent guard never blocks:
    // name service ports, and any port of a private address.
    static bool isEssential(const FlowContext& flow);

    // "5EC00000-0000-4000-8000-00000000000" and the reason's position, 1 to 8.
    static constexpr UUID ruleID(Reason reason) {
        return BuiltInRuleIDs::securityReason(static_cast<std::size_t>(reason));
    }
    static std::optional<Reason> reasonForRuleID(const UUID& id);
    // The sentence that explains a block for this reason, in the user's language.
    static std::string text(Reason reason);

    friend bool operator==(const SecurityPolicy&, const SecurityPolicy&) = default;
};

// The fixed switches of the mode.
SecurityPolicy policy(SecurityLevel level);

template <>
inline constexpr auto enumCases<SecurityPolicy::Reason> = std::to_array<EnumCase<SecurityPolicy::Reason>>({
    {SecurityPolicy::Reason::inbound, "inbound"},
    {SecurityPolicy::Reason::lanService, "lanService"},
    {SecurityPolicy::Reason::telemetry, "telemetry"},
    {SecurityPolicy::Reason::unsignedApp, "unsigned"},
    {SecurityPolicy::Reason::plaintext, "plaintext"},
    {SecurityPolicy::Reason::notExplicitlyAllowed, "notExplicitlyAllowed"},
    {SecurityPolicy::Reason::externalDrive, "externalDrive"},
    {SecurityPolicy::Reason::agentNewDestination, "agentNewDestination"},
});

}  // namespace tolva
