#include "wording/RuleListSort.h"

#include <algorithm>
#include <compare>

#include "foundation/Localization.h"
#include "locale/CaseInsensitiveOrder.h"
#include "naming/FriendlyAppName.h"

namespace tolva {
namespace {

// One comparison of a sort. The app order compares collation keys of the friendly app name and
// of the destination, which the caller works out once per row.
class RowOrder {
public:
    explicit RowOrder(RuleListSort sort) : sort_(sort) {}

    struct AppKeys {
        std::string app;
        std::string remote;
    };

    bool precedes(const RuleRow& a, const AppKeys& keysA, const RuleRow& b, const AppKeys& keysB) const {
        switch (sort_) {
            case RuleListSort::recentlyUsed:
                if (a.lastUsedSort != b.lastUsedSort) return a.lastUsedSort > b.lastUsedSort;
                break;
            case RuleListSort::mostUsed:
                if (a.hits != b.hits) return a.hits > b.hits;
                break;
            case RuleListSort::app:
                if (keysA.app != keysB.app) return keysA.app < keysB.app;
                if (keysA.remote != keysB.remote) return keysA.remote < keysB.remote;
                break;
            case RuleListSort::newest: break;
        }
        return a.created > b.created;
    }

private:
    RuleListSort sort_;
};

std::string appName(const RuleRow& row) { return FriendlyAppName::name(row.rule.app); }

RowOrder::AppKeys appKeys(RuleListSort sort, const RuleRow& row, const CaseInsensitiveOrder& names) {
    if (sort != RuleListSort::app) return {};
    return {names.sortKey(appName(row)), names.sortKey(row.remoteText)};
}

}  // namespace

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

bool precedes(RuleListSort sort, const RuleRow& a, const RuleRow& b, const Locale& locale) {
    const CaseInsensitiveOrder names(locale);
    return RowOrder(sort).precedes(a, appKeys(sort, a, names), b, appKeys(sort, b, names));
}

std::vector<std::size_t> order(RuleListSort sort, std::span<const RuleRow* const> rows, const Locale& locale) {
    const RowOrder order(sort);
    std::vector<RowOrder::AppKeys> keys(rows.size());
    if (sort == RuleListSort::app) {
        const CaseInsensitiveOrder names(locale);
        std::ranges::transform(rows, keys.begin(), [&](const RuleRow* row) { return appKeys(sort, *row, names); });
    }
    std::vector<std::size_t> positions(rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::ranges::stable_sort(
        positions, [&](std::size_t a, std::size_t b) { return order.precedes(*rows[a], keys[a], *rows[b], keys[b]); });
    return positions;
}

namespace {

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
    for (const std::size_t position : order(sort, pointers(rows), locale)) result.push_back(std::move(rows[position]));
    return result;
}

std::vector<RuleSectionPositions> sections(RuleListSort sort, std::span<const RuleRow* const> rows,
                                           const Locale& locale) {
    std::vector<RuleSectionPositions> found;
    for (const RuleOrigin origin : allRuleOrigins) found.push_back({origin, {}});
    for (const std::size_t position : order(sort, rows, locale)) {
        found[static_cast<std::size_t>(ruleOrigin(rows[position]->rule))].positions.push_back(position);
    }
    std::erase_if(found, [](const RuleSectionPositions& section) { return section.positions.empty(); });
    return found;
}

std::vector<RuleSection> grouped(RuleListSort sort, std::vector<RuleRow> rows, const Locale& locale) {
    std::vector<RuleSection> result;
    for (auto& section : sections(sort, pointers(rows), locale)) {
        RuleSection made{section.origin, {}};
        for (const std::size_t position : section.positions) made.rows.push_back(std::move(rows[position]));
        result.push_back(std::move(made));
    }
    return result;
}

}  // namespace tolva
