/*
 * Backs the mode, level and profile pickers with the rule store's current settings. Getters read
 * the store afresh and keep no copy, so one settingsChanged signal refreshes them all. The choose
 * methods check the entry and hand the change to SettingsPickers.
 */
#include "mainwindow/PickerState.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "mainwindow/SettingsPickers.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

// A string_view need not end in a null character, so the length is passed along.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

void PickerState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    // Every picker follows a change made anywhere: another picker, the menu bar, a place.
    connect(rules, &RuleStore::filterSettingsChanged, this, &PickerState::settingsChanged);
    connect(rules, &RuleStore::appSettingsChanged, this, &PickerState::settingsChanged);
    Q_EMIT rulesChanged();
    Q_EMIT settingsChanged();
}

// Titles and symbols walk modeChoices in the same order that chooseMode() indexes, so a row's
// position is enough to identify the mode.
QStringList PickerState::modeTitles() const {
    QStringList titles;
    for (const auto choice : modeChoices) titles << text(title(choice));
    return titles;
}

QStringList PickerState::modeSymbols() const {
    QStringList symbols;
    for (const auto choice : modeChoices) symbols << text(symbolName(choice));
    return symbols;
}

QString PickerState::modeHelp() const {
    return text(
        tolva::localized("Alert asks you. Vigila Pilot lets the on-device model decide confident cases and asks "
                         "about the rest. Silent modes decide quietly and list them under Suggested."));
}

// The choice's numeric value is used as the row, so the enum must keep the order of modeChoices.
int PickerState::mode() const {
    if (!rules_) return 0;
    return static_cast<int>(currentChoice(rules_->filterSettings(), rules_->appSettings()));
}

QStringList PickerState::levelTitles() const {
    QStringList titles;
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) titles << text(tolva::title(level));
    return titles;
}

QStringList PickerState::levelSymbols() const {
    QStringList symbols;
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) symbols << text(tolva::symbolName(level));
    return symbols;
}

int PickerState::level() const { return rules_ ? static_cast<int>(rules_->filterSettings().securityLevel) : 0; }

QString PickerState::levelSummary() const {
    return rules_ ? text(tolva::summary(rules_->filterSettings().securityLevel)) : QString();
}

bool PickerState::hasProfiles() const { return rules_ && !rules_->appSettings().profiles.empty(); }

// "No profile" takes row 0, which puts each place one row below its index in the list.
QStringList PickerState::profileEntries() const {
    QStringList entries{text(tolva::localized("No profile"))};
    if (!rules_) return entries;
    // Place names are the user's own: shown as they are, never looked up for translation.
    for (const auto& place : rules_->appSettings().profiles) entries << text(place.name);
    return entries;
}

// Finds the active place by name and shifts it past "No profile". With places Office and Cafe, an
// active Cafe is at index 1 and gives 2; no active place gives 0, and a name not in the list gives
// -1.
int PickerState::profile() const {
    if (!rules_) return 0;
    const auto& active = rules_->filterSettings().activeProfile;
    if (!active) return 0;
    const auto& places = rules_->appSettings().profiles;
    const auto place = std::ranges::find(places, *active, &ProfileConfig::name);
    return place == places.end() ? -1 : static_cast<int>(place - places.begin()) + 1;
}

QString PickerState::profileTitle() const {
    return rules_ ? text(sentora::profileTitle(rules_->filterSettings())) : QString();
}

void PickerState::chooseMode(int entry) {
    if (!rules_ || entry < 0 || entry >= static_cast<int>(modeChoices.size())) return;
    SettingsPickers(*rules_).applyMode(modeChoices[static_cast<std::size_t>(entry)]);
}

void PickerState::chooseLevel(int entry) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    if (!rules_ || entry < 0 || entry >= static_cast<int>(levels.size())) return;
    SettingsPickers(*rules_).applyLevel(levels[static_cast<std::size_t>(entry)]);
}

void PickerState::chooseProfile(int entry) {
    if (!rules_ || entry < 0) return;
    const auto& places = rules_->appSettings().profiles;
    // The size itself is a valid entry because of the extra first row: two places allow 0, 1 and
    // 2.
    if (entry > static_cast<int>(places.size())) return;
    std::optional<std::string> name;
    // Entry 2 picks the place at index 1; entry 0 leaves the name empty, which stands for no
    // profile. The name is a copy, so it doesn't depend on the list while the switch is made.
    if (entry > 0) name = places[static_cast<std::size_t>(entry - 1)].name;
    SettingsPickers(*rules_).switchProfile(name);
}

RuleStore* PickerState::rules() const { return rules_; }

}  // namespace sentora
