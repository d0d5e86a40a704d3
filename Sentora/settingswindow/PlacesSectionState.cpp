/*
 * Presents the places, the Wi-Fi switches and the current network to QML, and routes edits out
 * again. Store and profile changes lead to `refreshPlaces`, which rebuilds the list and announces
 * it only if it differs. Switch edits are written straight to the rule store, while edits to a
 * place are checked here and leave as signals. The two services may be set in either order, since
 * each setter refreshes what depends on it and reads cope with one being absent.
 */
#include "settingswindow/PlacesSectionState.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "foundation/Text.h"
#include "places/NetworkList.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"
#include "settingswindow/SettingsBindings.h"

namespace sentora {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Finds a place by its exact name; with duplicates the first one wins. The result points into the
// store's own settings, so use it before anything can change them and do not keep it.
const ProfileConfig* placeNamed(const RuleStore* rules, const QString& name) {
    if (!rules) return nullptr;
    const auto& places = rules->appSettings().profiles;
    const auto found = std::ranges::find(places, name.toStdString(), &ProfileConfig::name);
    return found == places.end() ? nullptr : &*found;
}

QStringList qtList(const std::vector<std::string>& names) {
    QStringList list;
    for (const auto& name : names) list << text(name);
    return list;
}

}  // namespace

RuleStore* PlacesSectionState::rules() const { return rules_; }
ProfileManager* PlacesSectionState::profiles() const { return profiles_; }

void PlacesSectionState::setRules(RuleStore* rules) {
    // Ignoring a second store keeps the connections below from being doubled.
    if (rules_ || !rules) return;
    rules_ = rules;
    connect(rules, &RuleStore::appSettingsChanged, this, &PlacesSectionState::refreshPlaces);
    connect(rules, &RuleStore::appSettingsChanged, this, &PlacesSectionState::switchesChanged);
    Q_EMIT servicesChanged();
    refreshPlaces();
    // The switches read as off without a store, so their bindings must look again now that stored
    // values are available.
    Q_EMIT switchesChanged();
}

void PlacesSectionState::setProfiles(ProfileManager* profiles) {
    if (profiles_ || !profiles) return;
    profiles_ = profiles;
    // The current network decides which places offer to add it.
    connect(profiles, &ProfileManager::currentSSIDChanged, this, &PlacesSectionState::refreshPlaces);
    connect(profiles, &ProfileManager::currentSSIDChanged, this, &PlacesSectionState::wifiChanged);
    connect(profiles, &ProfileManager::locationAuthorizedChanged, this, &PlacesSectionState::refreshPlaces);
    connect(profiles, &ProfileManager::locationAuthorizedChanged, this, &PlacesSectionState::wifiChanged);
    Q_EMIT servicesChanged();
    refreshPlaces();
    Q_EMIT wifiChanged();
}

// Reads the store rather than the cached list, yet can share `placesChanged`: going from no places
// to some, or back, also changes the list.
bool PlacesSectionState::hasPlaces() const { return rules_ && !rules_->appSettings().profiles.empty(); }

void PlacesSectionState::refreshPlaces() {
    auto next = readPlaces();
    // The comparison goes through the maps by value, so a settings change that touches nothing
    // shown here ends without a signal.
    if (next == places_) return;
    places_ = std::move(next);
    Q_EMIT placesChanged();
}

// Builds one map for each place, in stored order. Without a store the list is empty; without
// profiles the places are still listed, but none offers to add a network.
QVariantList PlacesSectionState::readPlaces() const {
    QVariantList places;
    if (!rules_) return places;
    // The network name counts only while location access is authorized; otherwise it is treated as
    // absent.
    const auto current = profiles_ && profiles_->locationAuthorized() ? profiles_->currentSSID() : std::nullopt;
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    for (const auto& place : rules_->appSettings().profiles) {
        int level = 0;
        if (place.securityLevel) {
            // Picker entries are shifted by one because entry 0 means no level of its own. A place
            // with the third security level has offset 2 and so shows entry 3.
            level = 1 + static_cast<int>(std::ranges::find(levels, *place.securityLevel) - levels.begin());
        }
        const bool offers = current && std::ranges::count(place.ssids, *current) == 0;
        places.append(QVariantMap{
            {"name", text(place.name)},
            {"networks", text(NetworkList::text(place.ssids))},
            {"level", level},
            {"addTitle", offers ? text(tolva::localizedFormat("Add \u201C%@\u201D", {*current})) : QString()},
            {"deleteLabel", text(tolva::localizedFormat("Delete %@", {place.name}))},
            {"deleteQuestion", text(tolva::localizedFormat("Delete the place \u201C%@\u201D?", {place.name}))},
        });
    }
    return places;
}

QStringList PlacesSectionState::levelTitles() const {
    QStringList titles{text(tolva::localized("Keep current"))};
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) titles << text(tolva::title(level));
    return titles;
}

QStringList PlacesSectionState::levelSymbols() const {
    // The empty first symbol belongs to "Keep current" and keeps this list aligned with
    // `levelTitles`; both follow the order of `allCases`, which `readPlaces` and `chooseLevel`
    // also count by.
    QStringList symbols{QString()};
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) symbols << text(tolva::symbolName(level));
    return symbols;
}

bool PlacesSectionState::autoSwitch() const { return rules_ && rules_->appSettings().autoSwitchProfiles; }
bool PlacesSectionState::trustCheck() const { return rules_ && rules_->appSettings().wifiSecurityCheckEnabled; }
bool PlacesSectionState::coffeeShopArmor() const {
    return rules_ && rules_->appSettings().autoCoffeeShopOnInsecureWifi;
}

bool PlacesSectionState::wifiShown() const { return profiles_ && profiles_->locationAuthorized(); }

QString PlacesSectionState::wifiTitle() const {
    if (wifiShown()) return text(tolva::localized("Current Wi-Fi"));
    return text(tolva::localized(
        "This computer shares a Wi-Fi network's name, address and security only through NetworkManager, which "
        "isn't answering."));
}

QString PlacesSectionState::wifiDetail() const {
    // Returning early also covers missing profiles, so the pointer can be used below. An
    // authorized system without a network gives "Not connected".
    if (!wifiShown()) return {};
    const auto ssid = profiles_->currentSSID();
    return ssid ? text(*ssid) : text(tolva::localized("Not connected"));
}

bool PlacesSectionState::canAdd(const QString& name) const {
    return !tolva::text::trimmingSpacesAndTabs(name.toStdString()).empty();
}

void PlacesSectionState::add(const QString& name) { Q_EMIT addPlace(name); }

void PlacesSectionState::remove(const QString& name) { Q_EMIT removePlace(name); }

void PlacesSectionState::commitNetworks(const QString& name, const QString& draft) {
    const auto* place = placeNamed(rules_, name);
    if (!place) return;
    // The draft is parsed before comparing, so an edit that parses to the same names in the same
    // order counts as unchanged.
    auto ssids = NetworkList::parse(draft.toStdString());
    // Leaving the field unchanged stores nothing and looks at nothing.
    if (ssids == place->ssids) return;
    Q_EMIT placeNetworks(name, qtList(ssids));
}

void PlacesSectionState::addCurrentNetwork(const QString& name) {
    const auto* place = placeNamed(rules_, name);
    const auto current = profiles_ ? profiles_->currentSSID() : std::nullopt;
    if (!place || !current) return;
    // `placeNetworks` carries the complete list, not just the addition, so the stored names are
    // copied and the current one goes last.
    auto ssids = place->ssids;
    ssids.push_back(*current);
    Q_EMIT placeNetworks(name, qtList(ssids));
}

void PlacesSectionState::chooseLevel(const QString& name, int entry) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    // The upper bound is inclusive because of the extra first entry: with three levels, entries 0
    // to 3 are accepted and leave as -1 to 2. An unknown place name is refused as well.
    if (entry < 0 || entry > static_cast<int>(levels.size()) || !placeNamed(rules_, name)) return;
    Q_EMIT placeLevel(name, entry - 1);
}

void PlacesSectionState::setAutoSwitch(bool on) {
    // The member pointer tells the shared helper which setting to write; without a store the
    // switch does nothing.
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::autoSwitchProfiles, on);
}

void PlacesSectionState::setTrustCheck(bool on) {
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::wifiSecurityCheckEnabled, on);
}

void PlacesSectionState::setCoffeeShopArmor(bool on) {
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::autoCoffeeShopOnInsecureWifi, on);
}

void PlacesSectionState::lookAgain() {
    if (profiles_) profiles_->openLocationSettings();
}

}  // namespace sentora
