/*
 * Cuts a host name down to its last two labels, or three when the last two form a listed suffix
 * such as "co.uk". `registrable` does the cutting on text as given; `registrableDomain` first
 * lower-cases the host and tidies its dots, then hands it over.
 */
#include "hosts/DomainName.h"

#include <algorithm>
#include <array>
#include <ranges>

#include "foundation/Unicode.h"

namespace tolva::DomainName {

std::string registrable(std::string_view host) {
    static constexpr std::array<std::string_view, 8> twoLabelSuffixes = {"co.uk", "com.au", "co.jp",  "com.br",
                                                                         "co.nz", "org.uk", "gov.uk", "ac.uk"};

    // The last three non-empty labels, last first, read from the end without splitting the rest:
    // every prompted flow's features ask for this.
    std::array<std::string_view, 3> labels;
    std::size_t found = 0;
    std::size_t end = host.size();
    while (found < labels.size()) {
        while (end > 0 && host[end - 1] == '.') --end;
        // The text ran out before three labels were found, which the check after the loop picks
        // up.
        if (end == 0) break;
        const std::size_t dot = host.rfind('.', end - 1);
        const std::size_t begin = dot == std::string_view::npos ? 0 : dot + 1;
        labels[found++] = host.substr(begin, end - begin);
        end = begin;
    }
    // The input comes back as it was, stray dots included.
    if (found < labels.size()) return std::string(host);
    std::string lastTwo;
    lastTwo.reserve(labels[0].size() + labels[1].size() + labels[2].size() + 2);
    lastTwo.append(labels[1]).append(".").append(labels[0]);
    // For "x.bbc.co.uk" the labels are "uk", "co" and "bbc"; "co.uk" is listed, so "bbc" is put in
    // front.
    if (std::ranges::find(twoLabelSuffixes, lastTwo) != twoLabelSuffixes.end())
        return std::string(labels[2]).append(".").append(lastTwo);
    return lastTwo;
}

std::string registrableDomain(std::string_view host) {
    // The suffix list is compared exactly: without this, "BBC.CO.UK" would give "CO.UK".
    const std::string lower = unicode::lowercased(host);
    std::string labels;
    for (const auto piece : std::views::split(lower, '.')) {
        if (piece.empty()) continue;
        if (!labels.empty()) labels += '.';
        labels.append(piece.begin(), piece.end());
    }
    return registrable(labels);
}

}  // namespace tolva::DomainName
