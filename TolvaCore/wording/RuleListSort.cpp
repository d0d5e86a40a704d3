/*
 * Orders rule rows for the rule list and splits them into sections by origin. Rows are first
 * reduced to small comparison keys, those keys are sorted, and the result is a list of positions
 * into the caller's rows. sorted and grouped then move whole rows into that order. Collation keys
 * are costly enough to be cached in RuleAppKeys, which the app order alone fills and which a
 * caller may pass in to reuse across calls.
 */
#include "wording/RuleListSort.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>

#include "foundation/Localization.h"
#include "locale/CaseInsensitiveOrder.h"
#include "naming/FriendlyAppName.h"

namespace tolva {
namespace {

std::string appName(const RuleRow& row) { return FriendlyAppName::name(row.rule.app); }

// What one row is compared by, taken once per sort: by last use or hits, most first; by the app's
// place among the apps, then the destination's collation key; every tie to the newer rule.
struct OrderKey {
    Date lastUsed;
    std::int64_t hits = 0;
    std::uint32_t app = 0;
    const std::string* remote = nullptr;  // only for the app order
    Date created;
};

// True when `a` goes before `b`. Equal keys with equal creation dates give false both ways, as a
// sort requires, and order's stable sort then keeps their input order. The app case dereferences
// `remote`, so the keys must have been made for that same sort.
bool before(RuleListSort sort, const OrderKey& a, const OrderKey& b) {
    switch (sort) {
        case RuleListSort::recentlyUsed:
            if (a.lastUsed != b.lastUsed) return a.lastUsed > b.lastUsed;
            break;
        case RuleListSort::mostUsed:
            if (a.hits != b.hits) return a.hits > b.hits;
            break;
        case RuleListSort::app:
            if (a.app != b.app) return a.app < b.app;
            if (const int remote = a.remote->compare(*b.remote); remote != 0) return remote < 0;
            break;
        case RuleListSort::newest: break;
    }
    return a.created > b.created;
}

// The keys of `rows` for `sort`. Each app's place among the apps of `rows` stands in for its
// collation key, so that most comparisons of the app order compare two numbers.
std::vector<OrderKey> orderKeys(RuleListSort sort, std::span<const RuleRow* const> rows, RuleAppKeys& keys) {
    std::vector<OrderKey> made;
    made.reserve(rows.size());
    for (const RuleRow* row : rows) {
        made.push_back({.lastUsed = row->lastUsedSort, .hits = row->hits, .created = row->created});
    }
    // The other orders never read `app` or `remote`, so they skip the collation work and leave the
    // cache untouched.
    if (sort != RuleListSort::app) return made;
    std::vector<const std::string*> apps;
    apps.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& found = keys.of(*rows[i]);
        // Points into `keys`, which must therefore outlive the returned vector and keep its
        // entries in place while further rows are added.
        made[i].remote = &found.remote;
        apps.push_back(found.app);
    }
    std::vector<const std::string*> distinct = apps;
    // First sorted by address, so that unique can drop repeated pointers: rows with the same app
    // name share one cached string. The sort by text follows on the shorter list.
    std::ranges::sort(distinct);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::ranges::sort(distinct, [](const std::string* a, const std::string* b) { return *a < *b; });
    std::unordered_map<const std::string*, std::uint32_t> ranks;
    ranks.reserve(distinct.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        // Names that differ only in case share a key, and so a place.
        if (i > 0 && *distinct[i] != *distinct[i - 1]) ++rank;
        ranks.emplace(distinct[i], rank);
    }
    // Looked up by the pointers in row order, as `distinct` has been reordered and shortened.
    for (std::size_t i = 0; i < rows.size(); ++i) made[i].app = ranks.at(apps[i]);
    return made;
}

}  // namespace

// Caches by the row's address, so a row must stay where it is and keep its app and remote text for
// as long as this object is used. Another row at the same address would get the old keys.
const RuleAppKeys::Keys& RuleAppKeys::of(const RuleRow& row) {
    const auto known = rows_.find(&row);
    if (known != rows_.end()) return known->second;
    std::string name = appName(row);
    auto app = appNames_.find(name);
    if (app == appNames_.end()) {
        // Made before the emplace, which moves `name` away.
        std::string key = names_.sortKey(name);
        app = appNames_.emplace(std::move(name), std::move(key)).first;
    }
    // Stores the address of the cached app key, so rows of one app point to the same string;
    // orderKeys relies on this to find duplicates. It also requires a map whose values stay put as
    // it grows.
    return rows_.emplace(&row, Keys{&app->second, names_.sortKey(row.remoteText)}).first->second;
}

std::string title(RuleListSort sort) {
    switch (sort) {
        case RuleListSort::recentlyUsed: return localized("Recently used");
        case RuleListSort::mostUsed: return localized("Most used");
        case RuleListSort::app:
            // Sort rules by app name.
            return localized("App");
        case RuleListSort::newest: return localized("Newest");
    }
    return {};
}

// Builds fresh keys for just these two rows on each call. For a whole list, order makes the keys
// once instead.
bool precedes(RuleListSort sort, const RuleRow& a, const RuleRow& b, const Locale& locale) {
    RuleAppKeys keys(locale);
    const std::array<const RuleRow*, 2> pair = {&a, &b};
    const auto both = orderKeys(sort, pair, keys);
    return before(sort, both[0], both[1]);
}

// Each row's key is sorted beside its position, so that a comparison reads neighbouring memory
// rather than two rows.
std::vector<std::size_t> order(RuleListSort sort, std::span<const RuleRow* const> rows, RuleAppKeys& keys) {
    struct Entry {
        OrderKey key;
        std::size_t position;
    };
    const auto made = orderKeys(sort, rows, keys);
    std::vector<Entry> entries;
    entries.reserve(made.size());
    for (std::size_t i = 0; i < made.size(); ++i) entries.push_back({made[i], i});
    std::ranges::stable_sort(entries, [sort](const Entry& a, const Entry& b) { return before(sort, a.key, b.key); });
    std::vector<std::size_t> positions;
    positions.reserve(entries.size());
    for (const Entry& entry : entries) positions.push_back(entry.position);
    return positions;
}

std::vector<std::size_t> order(RuleListSort sort, std::span<const RuleRow* const> rows, const Locale& locale) {
    // The cache may end with this call, because the result holds plain positions and no pointers
    // into it.
    RuleAppKeys keys(locale);
    return order(sort, rows, keys);
}

namespace {

// The addresses hold only while `rows` is neither resized nor moved from its storage.
std::vector<const RuleRow*> pointers(const std::vector<RuleRow>& rows) {
    std::vector<const RuleRow*> all;
    all.reserve(rows.size());
    for (const RuleRow& row : rows) all.push_back(&row);
    return all;
}

}  // namespace

std::vector<RuleRow> sorted(RuleListSort sort, std::vector<RuleRow> rows, const Locale& locale) {
    std::vector<RuleRow> result;
    result.reserve(rows.size());
    // order has finished before the first row is moved, so no comparison reads an emptied row.
    // Each position occurs once, so no row is moved twice.
    for (const std::size_t position : order(sort, pointers(rows), locale)) result.push_back(std::move(rows[position]));
    return result;
}

std::vector<RuleSectionPositions> sections(RuleListSort sort, std::span<const RuleRow* const> rows, RuleAppKeys& keys) {
    std::vector<RuleSectionPositions> found;
    // One section per origin, empty ones included, because the loop below uses the origin's
    // numeric value as index. allRuleOrigins must list the origins in that numeric order, starting
    // at 0.
    for (const RuleOrigin origin : allRuleOrigins) found.push_back({origin, {}});
    // Positions arrive already sorted and are appended, so each section keeps the chosen order
    // without a sort of its own.
    for (const std::size_t position : order(sort, rows, keys)) {
        found[static_cast<std::size_t>(ruleOrigin(rows[position]->rule))].positions.push_back(position);
    }
    // Empty sections go only after the filling, as removing them earlier would shift the indices.
    std::erase_if(found, [](const RuleSectionPositions& section) { return section.positions.empty(); });
    return found;
}

std::vector<RuleSectionPositions> sections(RuleListSort sort, std::span<const RuleRow* const> rows,
                                           const Locale& locale) {
    RuleAppKeys keys(locale);
    return sections(sort, rows, keys);
}

std::vector<RuleSection> grouped(RuleListSort sort, std::vector<RuleRow> rows, const Locale& locale) {
    std::vector<RuleSection> result;
    // Origins and order are settled before the loop body starts to move rows out. A position
    // belongs to a single section, so each row is moved once.
    for (auto& section : sections(sort, pointers(rows), locale)) {
        RuleSection made{section.origin, {}};
        for (const std::size_t position : section.positions) made.rows.push_back(std::move(rows[position]));
        result.push_back(std::move(made));
    }
    return result;
}

}  // namespace tolva
