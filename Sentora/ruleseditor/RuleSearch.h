#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "connections/DNSNames.h"
#include "database/RuleUsage.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "locale/Locale.h"
#include "rules/Rule.h"

// Which rules the Rules page lists: those its search, its one group and its unused filter let
// through, each with the host name shown for an address rule.
namespace sentora::RuleSearch {

// A rule not matched for this long (30 days, to the second) counts as unused.
inline constexpr double unusedAfterSeconds = 2'592'000;

// The page's filters. The search is used as typed, blanks included.
struct Filters {
    std::string search;
    std::optional<std::string> group;  // exactly this group; none for every rule
    bool unusedOnly = false;
};

using Usage = std::unordered_map<tolva::UUID, tolva::RuleUsage>;
// Host names by address text, as the connection store learned them from DNS answers.
using DNSNames = sentora::DNSNames;

// The name an address rule is shown with: the one the connection store holds for its address,
// else its note after "DNS: "; none for every other rule.
std::optional<std::string> dnsName(const tolva::Rule& rule, const DNSNames& names);

// The texts a search looks through, folded once per rule so that a keystroke only compares: the
// destination as shown, the app's display and friendly names ("Any app" without one), the group
// and the origin's chip. The address rule's host name changes with the traffic and is folded at
// search time.
class Index {
public:
    explicit Index(tolva::Locale locale);

    // Folds the texts of rules it has not seen in this form; forgets the rest.
    void update(std::span<const tolva::Rule> rules);

    // The positions of the rules that pass the filters, in order; `rules` are the last update's.
    // Unused: last used (or, never used, created) strictly before 30 days before `now`.
    std::vector<std::size_t> visible(std::span<const tolva::Rule> rules, const Filters& filters, const Usage& usage,
                                     const DNSNames& names, tolva::Date now) const;

private:
    struct Entry {
        tolva::Rule rule;      // the form the texts were folded from
        std::string haystack;  // the folded texts, each followed by a NUL
    };
    // A search worked out once for a pass over every rule.
    struct Query {
        std::string folded;          // empty: no search
        bool anyAppMatches = false;  // the typed text, lower-cased, is part of "any app"
    };
    Query prepare(const std::string& search) const;
    std::string fold(std::string_view text) const;
    bool passes(const Entry& entry, const Query& query, const Filters& filters, const Usage& usage,
                tolva::Date unusedBefore, const DNSNames& names) const;

    tolva::Locale locale_;
    std::vector<Entry> entries_;  // in the order of the last update
};

}  // namespace sentora::RuleSearch
