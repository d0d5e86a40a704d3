/*
 * Builds the texts and sort keys of one rules table row, all of them worked out once in the
 * constructor. The helpers above it word the port and the lifetime. Nothing is recomputed later,
 * so changing `rule` or `hits` on a finished row leaves its texts and keys as they were.
 */
#include "wording/RuleRow.h"

#include "foundation/Localization.h"

namespace tolva {
namespace {

std::string portLabel(NetProto proto, const std::optional<PortRange>& port) {
    const std::string prefix = proto == NetProto::tcp    ? "TCP "
                               : proto == NetProto::udp  ? "UDP "
                               : proto == NetProto::icmp ? "ICMP "
                                                         : "";
    if (!port) {
        // "Any": rule port, any port; "any": after a protocol, as in TCP any.
        return prefix.empty() ? localized("Any") : prefix + localized("any");
    }
    // A range of one port shows a single number: 443 to 443 over TCP gives "TCP 443".
    if (port->lower == port->upper) return prefix + std::to_string(port->lower);
    return prefix + std::to_string(port->lower) + "–" + std::to_string(port->upper);
}

std::string lifetimeLabel(const Lifetime& lifetime) {
    // Rule lifetime.
    switch (lifetime.kind()) {
        case Lifetime::Kind::untilAppQuits: return localized("Until quit");
        case Lifetime::Kind::once: return localized("Once");
        case Lifetime::Kind::untilRestart: return localized("Until restart");
        case Lifetime::Kind::forever: break;
    }
    return localized("Forever");
}

}  // namespace

// `source` is moved from here, so the body has to read `rule` instead.
RuleRow::RuleRow(Rule source, std::int64_t hitCount, std::optional<Date> lastUse, std::optional<std::string> dnsName)
    : rule(std::move(source)), hits(hitCount), lastUsed(lastUse) {
    quickText = rule.isQuick() ? "quick" : "";
    quickSort = rule.isQuick() ? 0 : 1;
    // Rule action.
    actionText = localized(rule.action == Action::deny ? "Deny" : "Allow");
    appText = rule.app ? rule.app->displayName() : localized("Any app");
    remoteText = rule.remote.displayText();
    dnsText = dnsName ? *dnsName : "—";
    // The leading digit decides first: "0zeta.example" sorts before "1", so rows without a name
    // follow all the named ones.
    dnsSort = dnsName ? "0" + *dnsName : "1";
    portText = portLabel(rule.proto, rule.port);
    // Only the lower port counts, so 80 and 80–90 tie.
    portSort = rule.port ? rule.port->lower : anyPortSort;
    directionText = std::string(rawValue(rule.direction));
    lifetimeText = lifetimeLabel(rule.lifetime);
    // Rule profile: applies in every profile.
    profileText = rule.profile ? *rule.profile : localized("All");
    groupText = rule.group.value_or("");
    noteText = rule.note.value_or("");
    lastUsedSort = lastUsed.value_or(Date::distantPast());
    created = rule.createdAt;
}

}  // namespace tolva
