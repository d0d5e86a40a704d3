#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/Category.h"

namespace tolva {

// A host row that the Activity page and the globe's side panel can narrow and order: whose app it
// belongs to, what kind of traffic it carries and how many bytes went both ways.
template <class Row>
concept FilterableHost = requires(const Row& row) {
    { row.appKey() } -> std::convertible_to<std::string_view>;
    { row.category() } -> std::convertible_to<Category>;
    { row.totalBytes() } -> std::convertible_to<std::uint64_t>;
};

}  // namespace tolva

// Which host rows a page shows, and which ports carry name look-ups.
namespace tolva::ConnectionFilter {

// The rows of the selected app (all rows when none is selected) whose category is not hidden,
// largest byte total first; rows with equal totals keep their order.
template <FilterableHost Row>
std::vector<Row> apply(const std::vector<Row>& rows, const std::optional<std::string>& selectedAppKey,
                       const std::set<Category>& hiddenCategories) {
    std::vector<Row> kept;
    for (const Row& row : rows) {
        if (selectedAppKey && std::string_view(row.appKey()) != *selectedAppKey) continue;
        if (hiddenCategories.contains(row.category())) continue;
        kept.push_back(row);
    }
    std::ranges::stable_sort(kept, [](const Row& a, const Row& b) {
        return static_cast<std::uint64_t>(a.totalBytes()) > static_cast<std::uint64_t>(b.totalBytes());
    });
    return kept;
}

// The same filter under the names the connection store and the globe use.
template <FilterableHost Row>
std::vector<Row> filter(const std::vector<Row>& rows, const std::optional<std::string>& selectedAppKey,
                        const std::set<Category>& hiddenCategories) {
    return apply(rows, selectedAppKey, hiddenCategories);
}

// DNS (53), DNS over TLS (853) and multicast DNS (5353).
inline constexpr std::uint16_t dnsPorts[] = {53, 853, 5353};

// Checked for every flow in the filter: three comparisons beat a hash look-up.
constexpr bool isDNSPort(std::uint16_t port) { return port == 53 || port == 853 || port == 5353; }

}  // namespace tolva::ConnectionFilter

namespace tolva {

template <FilterableHost Row>
std::vector<Row> filterHosts(const std::vector<Row>& rows, const std::optional<std::string>& selectedAppKey,
                             const std::set<Category>& hiddenCategories) {
    return ConnectionFilter::apply(rows, selectedAppKey, hiddenCategories);
}

}  // namespace tolva
