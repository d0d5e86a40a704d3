#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "rules/Rule.h"

namespace tolva {

// One rule as a row of the rules page: its short texts, and keys that let a table sort each
// column with a plain comparison (resolved names first, any port after every real port,
// never-used rules last by recent use, quick rules first).
struct RuleRow {
    RuleRow(Rule source, std::int64_t hitCount, std::optional<Date> lastUse, std::optional<std::string> dnsName);

    const UUID& id() const { return rule.id; }

    Rule rule;
    std::string actionText;     // "Allow", "Deny"
    std::string appText;        // the app's display name, or "Any app"
    std::string remoteText;     // the destination as typed; a domain as "*.domain"; or "Any server"
    std::string dnsText;        // the resolved name, or "—"
    std::string dnsSort;        // "0" and the resolved name, or "1"
    std::string portText;       // "TCP 443", "UDP 3478–3481", "TCP any", "Any"
    std::int64_t portSort = 0;  // the lower port, or 70000 for any port
    std::string directionText;  // "outbound", "inbound", "both"
    std::string lifetimeText;   // "Until quit", "Once", "Until restart", "Forever"
    std::string profileText;    // the place the rule applies in, or "All"
    std::string groupText;
    std::string noteText;
    std::int64_t hits = 0;
    std::optional<Date> lastUsed;
    Date lastUsedSort;  // the distant past for a rule never used
    Date created;
    std::string quickText;       // "quick" or empty
    std::int64_t quickSort = 1;  // 0 for a quick rule

    // Sorts after every real port number.
    static constexpr std::int64_t anyPortSort = 70'000;
};

}  // namespace tolva
