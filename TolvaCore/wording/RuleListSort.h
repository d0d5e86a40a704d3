#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/RawValue.h"
#include "locale/CaseInsensitiveOrder.h"
#include "locale/Locale.h"
#include "wording/RuleOrigin.h"
#include "wording/RuleRow.h"

namespace tolva {

// The orders the rules page offers; the raw value stores the user's choice.
enum class RuleListSort { recentlyUsed, mostUsed, app, newest };

template <>
inline constexpr auto enumCases<RuleListSort> = std::to_array<EnumCase<RuleListSort>>({
    {RuleListSort::recentlyUsed, "recentlyUsed"},
    {RuleListSort::mostUsed, "mostUsed"},
    {RuleListSort::app, "app"},
    {RuleListSort::newest, "newest"},
});

// The order's name in the sort menu.
std::string title(RuleListSort sort);

// Whether `a` comes before `b`: by last use or hits, most first; by the friendly app name, then
// the destination, both compared ignoring case by the locale's rules; every tie goes to the
// newer rule. A strict weak order.
bool precedes(RuleListSort sort, const RuleRow& a, const RuleRow& b, const Locale& locale = Locale::current());

// The app order's collation keys, worked out once per row and kept for the sorts after: for a
// page that orders the same rows again and again. The key of an app name is made once however
// many rows share it. A row is known by its address, so its owner forgets it before it goes.
class RuleAppKeys {
public:
    explicit RuleAppKeys(const Locale& locale) : names_(locale) {}

    struct Keys {
        const std::string* app;  // shared by every row of the app
        std::string remote;
    };
    const Keys& of(const RuleRow& row);
    void forget(const RuleRow* row) { rows_.erase(row); }

private:
    CaseInsensitiveOrder names_;
    std::unordered_map<std::string, std::string> appNames_;
    std::unordered_map<const RuleRow*, Keys> rows_;
};

// The rows in that order; rows that still tie keep their order.
std::vector<RuleRow> sorted(RuleListSort sort, std::vector<RuleRow> rows, const Locale& locale = Locale::current());
// The same as positions in `rows`, for callers that keep their rows where they are.
std::vector<std::size_t> order(RuleListSort sort, std::span<const RuleRow* const> rows,
                               const Locale& locale = Locale::current());
// The same with the app order's keys kept in `keys` (in the locale it was made for).
std::vector<std::size_t> order(RuleListSort sort, std::span<const RuleRow* const> rows, RuleAppKeys& keys);

struct RuleSection {
    RuleOrigin origin;
    std::vector<RuleRow> rows;
};
struct RuleSectionPositions {
    RuleOrigin origin;
    std::vector<std::size_t> positions;  // in `rows`, in sorted order
};

// The sorted rows in one section per origin that has rows: the user's, the autopilot's, the
// assistant's, the built-in ones.
std::vector<RuleSection> grouped(RuleListSort sort, std::vector<RuleRow> rows,
                                 const Locale& locale = Locale::current());
std::vector<RuleSectionPositions> sections(RuleListSort sort, std::span<const RuleRow* const> rows,
                                           const Locale& locale = Locale::current());
std::vector<RuleSectionPositions> sections(RuleListSort sort, std::span<const RuleRow* const> rows, RuleAppKeys& keys);

}  // namespace tolva
