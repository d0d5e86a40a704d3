#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/AppNumbers.h"
#include "engine/EntriesByName.h"
#include "engine/NameIndex.h"
#include "engine/RuleIndexes.h"
#include "engine/RuleScreen.h"
#include "flow/Decision.h"
#include "flow/FlowContext.h"
#include "flow/LifetimeContext.h"
#include "foundation/Calendar.h"
#include "foundation/Hashing.h"
#include "foundation/UUID.h"
#include "hosts/HostSuffixes.h"
#include "net/AddressRangeSet.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "rules/BuiltInRuleIDs.h"
#include "rules/Rule.h"
#include "security/SecurityLevel.h"
#include "security/SecurityPolicy.h"

namespace tolva {

class Categorizer;
class ShieldSet;

// Decides allow, deny or ask for each new flow. Built once from the rules and the filter
// settings, then only read: the filter shares one engine between its callbacks and replaces it
// whole when anything changes. Building compiles every rule (addresses parsed, names
// normalised) into indexes, so finding the governing rule costs a few hash look-ups and a short
// scan of the range and any-destination rules of the flow's own app.
class RuleEngine {
public:
    // Pseudo-rules named in verdicts, shared with the application, which explains blocks by them.
    static constexpr UUID ipBlocklistRuleID = BuiltInRuleIDs::ipBlocklist;
    static constexpr UUID killSwitchRuleID = BuiltInRuleIDs::killSwitch;
    static constexpr UUID threatRuleID = BuiltInRuleIDs::threat;
    // Set by the filter's protocol inspection, never by `decide`.
    static constexpr UUID inspectionRuleID = BuiltInRuleIDs::inspection;

    // One rule with its destination parsed once.
    struct Compiled {
        Rule rule;
        std::optional<CIDR> cidr;              // for a range destination
        std::optional<IPAddress> ip;           // for an address destination
        std::optional<std::string> lowerHost;  // for a host or domain destination: normalised
        RuleScreen screen;                     // what matching and ranking read of the rule

        // Whether the rule applies to the flow (its lifetime aside), with schedules judged in
        // the engine's calendar.
        bool matches(const FlowContext& flow, const RuleEngine& engine) const;
        bool matchesRemote(const FlowContext& flow) const;
    };

    // What the engine is built from, in the order the filter hands it over. The calendar, the
    // categorizer and the shield set come from whoever builds the engine; the rest defaults to
    // fresh filter settings.
    struct Inputs {
        Inputs(Calendar scheduleCalendar, std::shared_ptr<const Categorizer> hostCategorizer,
               std::shared_ptr<const ShieldSet> enabledShields)
            : categorizer(std::move(hostCategorizer)),
              shields(std::move(enabledShields)),
              calendar(std::move(scheduleCalendar)) {}

        std::vector<Rule> rules;
        bool allowPlatformBinariesByDefault = true;
        std::optional<std::string> activeProfile;
        std::vector<std::string> ipBlocklist;
        bool killSwitch = false;
        SecurityLevel securityLevel = SecurityLevel::home;
        std::shared_ptr<const Categorizer> categorizer;  // asked by the telemetry switch; never null
        std::vector<std::string> threatDomains;
        std::vector<std::string> threatIPs;
        // The enabled lists only; never null (an empty set: no shields).
        std::shared_ptr<const ShieldSet> shields;
        bool safariOnly = false;
        std::map<std::string, std::vector<std::string>> agentBaselines;
        Calendar calendar;  // schedules are judged in it (the filter passes the user's current one)
    };

    template <class V>
    using TextMap = std::unordered_map<std::string, V, TransparentStringHash, std::equal_to<>>;
    using TextSet = std::unordered_set<std::string, TransparentStringHash, std::equal_to<>>;
    using RulesByName = EntriesByName<Compiled>;

    // Never fails: entries that do not parse are left out.
    explicit RuleEngine(Inputs inputs);

    // How specific a rule is: the governing rule is the matching one with the highest score.
    static std::int64_t score(const Compiled& compiled);

    // The deny rule made from one canonical blocklist entry (an address, or a range with "/").
    static Rule blocklistRule(std::string_view entry);

    // The verdict for a new flow and the rule or pseudo-rule that settled it. Reads the engine
    // only, so any number of threads may decide at once.
    Decision decide(const FlowContext& flow, const LifetimeContext& lifetimes) const;

    // The rule that governs the flow, or nullptr. Points into this engine.
    const Rule* bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes) const;

    // The flow's host, or else its public address, is on the threat lists.
    bool isThreat(const FlowContext& flow) const;
    // The host (for example a TLS server name) is on the threat lists.
    bool isThreatHost(std::string_view host) const;
    // The shield or Safari-only pseudo-rule that denies the flow, if any.
    std::optional<UUID> shieldRuleID(const FlowContext& flow, const Rule* matched) const;
    // An allow rule for a named app vouches for it: threat lists and security mode are skipped.
    static bool isExempt(const Rule& matched);
    // The security mode's agent guard stops an AI agent reaching a destination new to it.
    bool agentGuardBlocks(const FlowContext& flow, const Rule* matched) const;
    // Whether a flow's agent can change a decision: the mode guards agents and some agent has a
    // baseline. Callers find a flow's agent only then.
    bool guardsAgents() const { return policy_.agentGuard && !agentBaselines_.empty(); }
    // Whether the security mode refuses programs started from an external drive. Callers find
    // where a flow's program lies only then.
    bool judgesExternalDrives() const { return policy_.blockExternalDrives; }
    // Whether a decision on a flow without a host name holds for every such flow of its program
    // to its address, port and protocol, as long as this engine does: no rule depends on the time
    // (a schedule) or on a process's life, the kill switch is off, and the mode looks at neither
    // agents nor drives.
    bool decisionsHoldPerDestination() const {
        return !dependsOnTimeOrProcesses_ && !killSwitch_ && !guardsAgents() && !judgesExternalDrives();
    }

private:
    // Tests read the indexes through it; the public interface keeps them to itself.
    friend class RuleEngineTestPeer;

    // Indexes under construction, filled rule by rule and then laid out flat.
    struct Distribution;
    // What one decision works out about the flow's host once, for every look-up that needs it.
    struct FlowHost {
        explicit FlowHost(const FlowContext& flow);
        std::optional<HostSuffixes> suffixes;  // none when the flow has no host
        bool isAddress = false;                // the host is an address literal
    };

    std::optional<Compiled> compile(const Rule& rule);
    void distribute(Compiled compiled, Distribution& distribution);
    const Rule* bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes, const FlowHost& host) const;
    bool isThreat(const FlowContext& flow, const FlowHost& host) const;
    std::optional<UUID> shieldRuleID(const FlowContext& flow, const Rule* matched, const FlowHost& host) const;
    bool threatDomainWalk(const HostSuffixes& host) const;
    void prefetchNameLookups(const FlowHost& host) const;

    std::vector<Rule> rules_;
    std::vector<Compiled> quick_;
    RulesByName byHost_;
    RulesByName byDomain_;
    RulesByName byIP_;
    std::vector<Compiled> scanned_;
    bool allowPlatformBinariesByDefault_ = true;
    Calendar calendar_;
    bool killSwitch_ = false;
    SecurityPolicy policy_;
    std::shared_ptr<const Categorizer> categorizer_;
    NameIndex threatDomains_;
    std::vector<IPAddress> threatIPs_;
    std::vector<CIDR> threatCIDRs_;
    std::shared_ptr<const ShieldSet> shields_;
    bool safariOnly_ = false;
    TextMap<TextSet> agentBaselines_;
    bool dependsOnTimeOrProcesses_ = false;  // some rule has a schedule or lives until its app quits

    // Look-up aids over `quick_` and `scanned_`: a flow visits, in list order, only the rules
    // for every app and for its own app, and of the range rules only those holding its address.
    AppNumbers appNumbers_;
    RulesByApp quickByApp_;
    RulesByApp scannedAnywhere_;
    RulesByRange scannedRanges_;
    // The threat ranges and single threat addresses (ranges of one) together.
    AddressRangeSet threatAddresses_;
};

}  // namespace tolva
