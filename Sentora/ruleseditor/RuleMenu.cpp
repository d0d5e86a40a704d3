/*
 * Works out what a rule menu acts on and offers: target settles the set of ids, and items builds
 * the entries from that set, asking group whether the two group entries belong in it.
 */
#include "ruleseditor/RuleMenu.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace sentora::RuleMenu {

std::set<tolva::UUID> target(const tolva::UUID& row, const std::set<tolva::UUID>& selection) {
    return selection.contains(row) ? selection : std::set<tolva::UUID>{row};
}

std::optional<std::string> group(const std::set<tolva::UUID>& target, std::span<const tolva::Rule> rules) {
    if (target.empty()) return std::nullopt;
    // The set is ordered by id, so the first rule is the one with the lowest id, not the topmost
    // on the page. If it has no group, the result is none even when others in the target have one.
    const auto first = std::ranges::find(rules, *target.begin(), &tolva::Rule::id);
    return first == rules.end() ? std::nullopt : first->group;
}

std::vector<Item> items(const std::set<tolva::UUID>& target, std::span<const tolva::Rule> rules) {
    using enum Item::Kind;
    std::vector<Item> menu{{edit, tolva::localized("Edit…"), target.size() == 1}};
    if (const auto name = group(target, rules)) {
        menu.push_back({enableGroup, tolva::localizedFormat("Enable Group \u201C%@\u201D", {*name})});
        menu.push_back({disableGroup, tolva::localizedFormat("Disable Group \u201C%@\u201D", {*name})});
    }
    menu.push_back({remove, target.size() == 1 ? tolva::localized("Delete")
                                               : tolva::localizedFormat("Delete %lld Rules", {target.size()})});
    return menu;
}

std::string confirmationTitle(std::size_t count) {
    return count == 1 ? tolva::localized("Delete this rule?") : tolva::localizedFormat("Delete %lld rules?", {count});
}

std::string confirmationMessage() { return tolva::localized("This can\u2019t be undone."); }

}  // namespace sentora::RuleMenu
