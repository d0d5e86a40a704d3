#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/UUID.h"
#include "rules/Rule.h"

// The context menu of rules on the Rules page, and the confirmation every delete passes.
namespace sentora::RuleMenu {

// What a right-click on a row acts on: the whole selection when the row is part of it, else
// the row alone. Opening the menu leaves the selection as it was.
std::set<tolva::UUID> target(const tolva::UUID& row, const std::set<tolva::UUID>& selection);

struct Item {
    enum class Kind { edit, enableGroup, disableGroup, remove };
    Kind kind;
    std::string title;
    bool enabled = true;

    friend bool operator==(const Item&, const Item&) = default;
};

// "Edit…" (only for a single rule); when the first rule of the target has a group, the items
// that switch every rule of that group on and off (also rules outside the target or hidden);
// then "Delete". `rules` are the stored rules.
std::vector<Item> items(const std::set<tolva::UUID>& target, std::span<const tolva::Rule> rules);
// The group the group items act on.
std::optional<std::string> group(const std::set<tolva::UUID>& target, std::span<const tolva::Rule> rules);

// "Delete this rule?" or "Delete 3 rules?".
std::string confirmationTitle(std::size_t count);
std::string confirmationMessage();

}  // namespace sentora::RuleMenu
