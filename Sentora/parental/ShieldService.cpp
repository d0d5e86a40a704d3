/*
 * Reads and changes the user's shield choices directly in the rule store's filter settings,
 * without keeping a copy here. Each setter takes the present choices, alters its part and hands
 * the whole result to `apply`, the one place that writes. Without a store the reads give an empty
 * list or false, and `apply` returns at once.
 */
#include "parental/ShieldService.h"

#include <algorithm>

#include "rules/RuleStore.h"
#include "settings/FilterSettings.h"

namespace sentora {
namespace {

template <class Range, class Value>
bool holds(const Range& range, const Value& value) {
    return std::ranges::find(range, value) != std::ranges::end(range);
}

}  // namespace

ShieldService::ShieldService(RuleStore* rules, QObject* parent) : QObject(parent), rules_(rules) {
    // Passes on the store's own signal, so listeners also hear of filter settings changed by other
    // routes than the setters here.
    if (rules_) connect(rules_, &RuleStore::filterSettingsChanged, this, &ShieldService::choicesChanged);
}

RuleStore* ShieldService::rules() const { return rules_; }

const ShieldService::StatusMap& ShieldService::status() const {
    // Static, because the caller gets a reference that must outlive this call.
    static const StatusMap none;
    return none;
}

const std::optional<std::string>& ShieldService::lastError() const {
    static const std::optional<std::string> none;
    return none;
}

std::vector<tolva::Shield> ShieldService::enabledShields() const {
    return rules_ ? rules_->filterSettings().shields : std::vector<tolva::Shield>{};
}

bool ShieldService::safariOnly() const { return rules_ && rules_->filterSettings().safariOnly; }

bool ShieldService::isOn(tolva::Shield shield) const { return holds(enabledShields(), shield); }

bool ShieldService::childSafetyOn() const {
    return rules_ && safariOnly() &&
           std::ranges::all_of(tolva::Shields::childSafetyShields, [&](tolva::Shield shield) { return isOn(shield); });
}

void ShieldService::setShield(tolva::Shield shield, bool on) {
    auto shields = enabledShields();
    // Removing first means that switching on a shield that is already on does not list it twice.
    std::erase(shields, shield);
    if (on) shields.push_back(shield);
    apply(shields, safariOnly());
}

void ShieldService::setChildSafety(bool on) {
    auto shields = enabledShields();
    // Only the child-safety shields are taken out; others the user chose, on their own, stay as
    // they were.
    std::erase_if(shields, [](tolva::Shield shield) { return holds(tolva::Shields::childSafetyShields, shield); });
    if (on)
        shields.insert(shields.end(), tolva::Shields::childSafetyShields.begin(),
                       tolva::Shields::childSafetyShields.end());
    apply(shields, on);
}

void ShieldService::setSafariOnly(bool on) { apply(enabledShields(), on); }

void ShieldService::apply(const std::vector<tolva::Shield>& shields, bool safariOnly) {
    if (!rules_) return;
    // A copy: the settings not touched below keep their values, and the comparison further down
    // still has the stored ones to look at.
    auto settings = rules_->filterSettings();
    settings.shields.clear();
    // Stored in declared order, each once, whatever the order asked.
    for (const auto shield : tolva::allCases<tolva::Shield>()) {
        if (holds(shields, shield)) settings.shields.push_back(shield);
    }
    settings.safariOnly = safariOnly;
    // Without a difference nothing is written and `choicesApplied` is not called. A stored list in
    // another order or with duplicates does count as different, and is rewritten in declared
    // order.
    if (settings == rules_->filterSettings()) return;
    rules_->applyFilterSettings(std::move(settings));
    choicesApplied();
}

}  // namespace sentora
