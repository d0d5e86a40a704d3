#include "mainwindow/PickerState.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "mainwindow/SettingsPickers.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

void PickerState::setModel(AppModel* model) {
    if (model_ || !model) return;
    model_ = model;
    // Every picker follows a change made anywhere: another picker, the menu bar, a place.
    connect(&model->rules(), &RuleStore::filterSettingsChanged, this, &PickerState::settingsChanged);
    connect(&model->rules(), &RuleStore::appSettingsChanged, this, &PickerState::settingsChanged);
    Q_EMIT modelChanged();
    Q_EMIT settingsChanged();
}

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

int PickerState::mode() const {
    if (!model_) return 0;
    return static_cast<int>(currentChoice(model_->rules().filterSettings(), model_->rules().appSettings()));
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

int PickerState::level() const { return model_ ? static_cast<int>(model_->rules().filterSettings().securityLevel) : 0; }

QString PickerState::levelSummary() const {
    return model_ ? text(tolva::summary(model_->rules().filterSettings().securityLevel)) : QString();
}

bool PickerState::hasProfiles() const { return model_ && !model_->rules().appSettings().profiles.empty(); }

QStringList PickerState::profileEntries() const {
    QStringList entries{text(tolva::localized("No profile"))};
    if (!model_) return entries;
    // Place names are the user's own: shown as they are, never looked up for translation.
    for (const auto& place : model_->rules().appSettings().profiles) entries << text(place.name);
    return entries;
}

int PickerState::profile() const {
    if (!model_) return 0;
    const auto& active = model_->rules().filterSettings().activeProfile;
    if (!active) return 0;
    const auto& places = model_->rules().appSettings().profiles;
    const auto place = std::ranges::find(places, *active, &ProfileConfig::name);
    return place == places.end() ? -1 : static_cast<int>(place - places.begin()) + 1;
}

QString PickerState::profileTitle() const {
    return model_ ? text(sentora::profileTitle(model_->rules().filterSettings())) : QString();
}

void PickerState::chooseMode(int entry) {
    if (!model_ || entry < 0 || entry >= static_cast<int>(modeChoices.size())) return;
    SettingsPickers(model_->rules(), model_->extensionClient()).applyMode(modeChoices[static_cast<std::size_t>(entry)]);
}

void PickerState::chooseLevel(int entry) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    if (!model_ || entry < 0 || entry >= static_cast<int>(levels.size())) return;
    SettingsPickers(model_->rules(), model_->extensionClient()).applyLevel(levels[static_cast<std::size_t>(entry)]);
}

void PickerState::chooseProfile(int entry) {
    if (!model_ || entry < 0) return;
    const auto& places = model_->rules().appSettings().profiles;
    if (entry > static_cast<int>(places.size())) return;
    std::optional<std::string> name;
    if (entry > 0) name = places[static_cast<std::size_t>(entry - 1)].name;
    SettingsPickers(model_->rules(), model_->extensionClient()).switchProfile(name);
}

}  // namespace sentora
