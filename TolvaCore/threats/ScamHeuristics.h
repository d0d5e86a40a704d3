#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Judges a destination's host name by its shape alone: raw addresses, look-alike labels, endings
// that scams favour, brand names on domains that are not the brand's, lure words,
// machine-generated names, hyphen-stuffed names and very deep subdomain chains.
namespace tolva::ScamHeuristics {

struct Signal {
    std::string id;    // stable: "punycode", "risky-tld", "impersonation", ...
    std::string text;  // the localized sentence shown to the user
    double weight = 0;

    friend bool operator==(const Signal&, const Signal&) = default;
};

// The signals `host` fires, in rule order (possibly none).
std::vector<Signal> signals(const std::optional<std::string>& host);

// Shannon entropy in bits per user-perceived character; 0 for the empty text.
double entropy(std::string_view text);

}  // namespace tolva::ScamHeuristics

template <>
struct std::hash<tolva::ScamHeuristics::Signal> {
    std::size_t operator()(const tolva::ScamHeuristics::Signal& signal) const noexcept;
};
