// The settings page's, the guided setup's and the assistant's operations on the settings
// records, and how every operation of the model changes those records.

#include <QPointer>

#include <algorithm>

#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "assistant/PreferenceRows.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "foundation/Calendar.h"
#include "foundation/RawValue.h"
#include "geo/MMDBGeoResolver.h"
#include "globe/GeoUpdater.h"
#include "locale/Locale.h"
#include "logos/LogoStore.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppModel.h"
#include "shell/ModelServerRules.h"

namespace sentora {
namespace {

// Spaces and tabs at either end; line breaks stay.
std::string trimmedName(std::string_view name) {
    constexpr std::string_view blanks = " \t";
    // For " Home\t" the first kept character is at 1 and the last at 4, so the length is 4 - 1 + 1
    // = 4 and "Home" comes back.
    const auto first = name.find_first_not_of(blanks);
    // A name of nothing but blanks ends here: `substr` would throw for a start of `npos`.
    // `addProfile` takes the empty result as no name.
    if (first == std::string_view::npos) return {};
    return std::string(name.substr(first, name.find_last_not_of(blanks) - first + 1));
}

// The first place of that name, or none.
template <class Places>
auto placeNamed(Places& places, const std::string& name) -> decltype(&places.front()) {
    // The names must match exactly, case included. The result points into `places` itself, so it
    // must not be kept across a change to that list; it is const when the list is.
    const auto found = std::ranges::find(places, name, &ProfileConfig::name);
    return found == places.end() ? nullptr : &*found;
}

}  // namespace

// ---- Preferences ----

void AppModel::addPreference(tolva::Preference preference) {
    // The edit is made on a copy and goes through `setPreferences`, which compares it with the
    // list still in place.
    auto preferences = preferences_;
    // Copied rather than moved, because the deferred task below still needs the preference.
    preferences.insert(preferences.begin(), preference);
    setPreferences(std::move(preferences));
    QPointer<AppModel> weak(this);
    context_.scheduler.after(0, [weak, preference = std::move(preference)]() mutable {
        if (!weak) return;
        // Without a memory the preference stays in the list but is not remembered.
        if (auto* memory = weak->autopilot().memory()) memory->rememberPreference(std::move(preference));
    });
}

QVariantList AppModel::preferenceRows() const {
    QVariantList rows;
    for (const auto& row : PreferenceRows::rows(preferences_, tolva::Calendar::current(), tolva::Locale::current())) {
        rows.push_back(QVariantMap{{"id", QString::fromStdString(row.id)},
                                   {"sentence", QString::fromStdString(row.sentence)},
                                   {"detail", QString::fromStdString(row.detail)}});
    }
    return rows;
}

void AppModel::deletePreferenceWithID(const QString& id) {
    // The ids are compared as text, so one that is malformed or written in another case than
    // `uuidString` gives matches nothing.
    const auto found = std::ranges::find(
        preferences_, id.toStdString(), [](const tolva::Preference& preference) { return preference.id.uuidString(); });
    // The copy is needed: `deletePreference` replaces `preferences_` and reads the id again
    // afterwards, when a reference into the old list would no longer hold.
    if (found != preferences_.end()) deletePreference(tolva::Preference(*found));
}

// `preference` must not be an element of `preferences_`, since it is still read after that list
// has been replaced.
void AppModel::deletePreference(const tolva::Preference& preference) {
    // Even with no rules: the store then only sends the list again.
    rules_->deleteRules({preference.ruleIDs.begin(), preference.ruleIDs.end()});
    auto preferences = preferences_;
    // Matched by id alone, so a preference whose other fields have changed since is removed all
    // the same.
    std::erase_if(preferences, [&preference](const tolva::Preference& kept) { return kept.id == preference.id; });
    setPreferences(std::move(preferences));
    QPointer<AppModel> weak(this);
    // The task keeps just the id, as the caller's preference may be gone by the time it runs.
    context_.scheduler.after(0, [weak, id = preference.id] {
        if (!weak) return;
        if (auto* memory = weak->autopilot().memory()) memory->forgetPreference(id);
    });
}

// ---- The local model server ----

void AppModel::installOllamaRule() {
    std::vector<tolva::Rule> rules;
    for (const auto& app : ModelServerRules::identities()) {
        rules.push_back(ollamaAssistantRule(app, std::string(ModelServerRules::assistantNote)));
    }
    // The store merges each with an equal rule it has, so installing twice adds nothing.
    rules_->addRules(rules);
    QPointer<AppModel> weak(this);
    // Deferred until after the rules are added, so the fetch is not asked for before the rules
    // that allow it are in the store.
    context_.scheduler.after(0, [weak] {
        if (weak) weak->ai().pullModel();
    });
}

tolva::Rule AppModel::ollamaAssistantRule(const tolva::AppIdentity& app, std::string note) const {
    // Each call makes a new random id, so two rules for the same app and note still differ in id.
    return ModelServerRules::assistantRule(app, std::move(note), tolva::UUID::random(), context_.scheduler.now());
}

// ---- Application settings ----

void AppModel::setDownloadLogos(bool on) {
    rules_->editAppSettings([on](AppSettings& settings) { settings.downloadLogos = on; });
    // Also when unchanged: turning it on again retries the logos that failed.
    logos_->setEnabled(on);
}

void AppModel::setGeoUpdates(bool on) {
    rules_->editAppSettings([on](AppSettings& settings) { settings.geoUpdates = on; });
    // Turning updates off only stores the setting; turning them on also asks for a check.
    if (!on) return;
    // At once, whenever the last check was: the user just asked for fresh databases.
    QPointer<AppModel> weak(this);
    context_.scheduler.after(0, [weak] {
        // The updater is made on first use, which may be here, inside the task rather than in the
        // setter. Nothing waits for the result, hence the empty callback.
        if (weak) weak->geoUpdater().check([] {});
    });
}

void AppModel::setReverseLookups(bool on) {
    rules_->editAppSettings([on](AppSettings& settings) { settings.reverseLookups = on; });
    connections_->setReverseLookupsEnabled(on);
}

void AppModel::finishOnboarding() {
    rules_->editAppSettings([](AppSettings& settings) { settings.onboardingDone = true; });
}

void AppModel::setHome(tolva::GeoResult home) {
    rules_->editAppSettings([&home](AppSettings& settings) { settings.home = home; });
    // The resolver gets the new home before the connections relocate; in the other order they
    // would do so while it still held the old one.
    geoResolver_->setHome(home);
    connections_->relocate();
}

void AppModel::setHome(double lat, double lon, const QString& city, const QString& country) {
    tolva::GeoResult home{.coord = {.lat = lat, .lon = lon}};
    // An empty text leaves the field unset instead of storing an empty name.
    if (!city.isEmpty()) home.city = city.toStdString();
    if (!country.isEmpty()) home.country = country.toStdString();
    setHome(std::move(home));
}

// ---- Places ----

void AppModel::addProfile(std::string_view name) {
    auto place = trimmedName(name);
    if (place.empty()) return;
    rules_->editAppSettings([&place](AppSettings& settings) {
        // Looked up after trimming: with "Home" in the list, " Home " adds nothing, while "home"
        // becomes a second place. The name is moved from only once this check has passed.
        if (placeNamed(settings.profiles, place)) return;
        settings.profiles.push_back(ProfileConfig{.name = std::move(place), .ssids = {}, .securityLevel = {}});
    });
}

void AppModel::removeProfile(const std::string& name) {
    rules_->editAppSettings([&name](AppSettings& settings) {
        // The name is taken as it stands, without the trimming `addProfile` does.
        std::erase_if(settings.profiles, [&name](const ProfileConfig& place) { return place.name == name; });
    });
    // With no active place the optional is empty and differs from every name, so the filter
    // settings are left alone.
    if (rules_->filterSettings().activeProfile != name) return;
    // The mode the place brought stays until the user picks another.
    rules_->editFilterSettings([](tolva::FilterSettings& settings) { settings.activeProfile.reset(); });
}

void AppModel::setProfileNetworks(std::vector<std::string> ssids, const std::string& name) {
    // This check lets the edit below use the result of `placeNamed` without testing it for null.
    if (!placeNamed(rules_->appSettings().profiles, name)) return;
    rules_->editAppSettings(
        [&](AppSettings& settings) { placeNamed(settings.profiles, name)->ssids = std::move(ssids); });
    // The current network may now belong to this place.
    profiles().networkDidChange();
}

void AppModel::setProfileNetworkNames(const QStringList& ssids, const QString& name) {
    std::vector<std::string> names;
    for (const auto& ssid : ssids) names.push_back(ssid.toStdString());
    setProfileNetworks(std::move(names), name.toStdString());
}

void AppModel::setProfileLevel(int level, const QString& name) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    std::optional<tolva::SecurityLevel> chosen;
    // The range is tested before the cast to an unsigned index. 0 picks the first declared mode;
    // -1, or a number past the last, leaves `chosen` empty, which clears the place's level.
    if (level >= 0 && level < static_cast<int>(levels.size())) chosen = levels[static_cast<std::size_t>(level)];
    setProfileLevel(chosen, name.toStdString());
}

void AppModel::setProfileLevel(std::optional<tolva::SecurityLevel> level, const std::string& name) {
    if (!placeNamed(rules_->appSettings().profiles, name)) return;
    // The place's own record changes first, whether or not it is the active one.
    rules_->editAppSettings([&](AppSettings& settings) { placeNamed(settings.profiles, name)->securityLevel = level; });
    // Clearing the level of the active place keeps the mode in force.
    if (!level || rules_->filterSettings().activeProfile != name) return;
    // Reached only with a level set and the place active, so `*level` has a value.
    rules_->editFilterSettings([level](tolva::FilterSettings& settings) { settings.securityLevel = *level; });
}

}  // namespace sentora
