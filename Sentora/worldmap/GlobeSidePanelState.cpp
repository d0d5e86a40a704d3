#include "worldmap/GlobeSidePanelState.h"

#include <QUrl>

#include "connections/ConnectionStore.h"
#include "foundation/RawValue.h"
#include "globe/GlobeTheme.h"
#include "hosts/Category.h"
#include "kit/QtText.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "traffic/CaptureExport.h"
#include "worldmap/CaptureFile.h"
#include "worldmap/HostTexts.h"
#include "worldmap/MapRules.h"

namespace sentora {
namespace {

std::pair<std::string, std::string> keyOf(const HostKey& key) { return {key.appKey, key.remote}; }

}  // namespace

void GlobeHostRows::show(std::vector<HostKey> keys, const ConnectionStore* store, std::optional<HostKey> selected) {
    beginResetModel();
    keys_ = std::move(keys);
    store_ = store;
    selected_ = std::move(selected);
    endResetModel();
}

int GlobeHostRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

QVariant GlobeHostRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !store_) return {};
    const HostKey& key = keys_[static_cast<std::size_t>(index.row())];
    if (role == SelectedRole) return selected_ == key;
    if (role != RowRole) return {};
    const HostSummary* host = store_->host(key);
    return host ? QVariant(HostTexts::row(*host)) : QVariant();
}

QHash<int, QByteArray> GlobeHostRows::roleNames() const { return {{RowRole, "row"}, {SelectedRole, "selected"}}; }

GlobeSidePanelState::GlobeSidePanelState(QObject* parent) : QObject(parent) {}

ConnectionStore* GlobeSidePanelState::connections() const { return connections_; }
RuleStore* GlobeSidePanelState::rules() const { return rules_; }
Navigation* GlobeSidePanelState::navigation() const { return navigation_; }

void GlobeSidePanelState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    for (const auto& connection : watched_) disconnect(connection);
    watched_.clear();
    connections_ = connections;
    if (connections_) {
        for (const auto signal : {&ConnectionStore::hostsChanged, &ConnectionStore::countryHostsChanged,
                                  &ConnectionStore::filteredHostsChanged, &ConnectionStore::selectedAppChanged,
                                  &ConnectionStore::hiddenCategoriesChanged, &ConnectionStore::selectedHostChanged}) {
            watched_.push_back(connect(connections_, signal, this, &GlobeSidePanelState::refresh));
        }
    }
    Q_EMIT servicesChanged();
    refresh();
}

void GlobeSidePanelState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        connect(rules_, &RuleStore::appSettingsChanged, this, &GlobeSidePanelState::changed);
        connect(rules_, &RuleStore::rulesChanged, this, &GlobeSidePanelState::refreshCard);
    }
    Q_EMIT servicesChanged();
    refresh();
}

void GlobeSidePanelState::setNavigation(Navigation* navigation) {
    if (navigation_ == navigation) return;
    navigation_ = navigation;
    Q_EMIT servicesChanged();
}

bool GlobeSidePanelState::logosPrompt() const { return rules_ && !rules_->appSettings().downloadLogos; }

void GlobeSidePanelState::refresh() {
    apps_ = {QVariantMap{{"key", QString()}, {"title", QObject::tr("All apps")}}};
    appName_ = QObject::tr("All apps");
    kinds_.clear();
    std::vector<HostKey> keys;
    bool anyHost = false;
    if (connections_) {
        const auto& selectedApp = connections_->selectedApp();
        for (const auto& app : connections_->apps()) {
            const QString name = text(app.app->displayName());
            apps_.append(QVariantMap{{"key", text(app.key)},
                                     {"title", name + QStringLiteral(" \u00B7 ") + HostTexts::bytes(app.bytes)}});
            if (selectedApp && app.key == *selectedApp) appName_ = name;
        }
        // The totals ignore the hidden kinds and the country: they say what showing a kind adds.
        std::map<tolva::Category, std::uint64_t> totals;
        for (const HostSummary& host : connections_->hosts()) {
            if (!selectedApp || host.key.appKey == *selectedApp) totals[host.category] += host.totalBytes();
        }
        for (const auto category : tolva::allCases<tolva::Category>()) {
            const bool on = !connections_->hiddenCategories().contains(category);
            const QString label = HostTexts::kindLabel(category);
            const QString total = HostTexts::bytes(totals[category]);
            const QString lower = label.toLower();
            kinds_.append(QVariantMap{
                {"category", text(std::string(tolva::rawValue(category)))},
                {"label", label},
                {"bytes", total},
                {"on", on},
                {"color", globeColor(category)},
                {"help",
                 on ? QObject::tr("Hide %1 from the map").arg(lower) : QObject::tr("Show %1 on the map").arg(lower)},
                {"accessibleName", label + QStringLiteral(", ") + total},
            });
        }
        for (const HostSummary* host : connections_->countryHosts()) keys.push_back(host->key);
        anyHost = !connections_->hosts().empty();
    }
    nothingMatches_ = anyHost && keys.empty();
    count_ = QLocale().toString(static_cast<qlonglong>(keys.size()));
    rows_.show(std::move(keys), connections_, connections_ ? connections_->selectedHost() : std::nullopt);
    Q_EMIT changed();
    refreshCard();
}

QString GlobeSidePanelState::exportName() const {
    if (!connections_ || connections_->apps().empty()) return CaptureFile::suggestedName({});
    const auto& apps = connections_->apps();
    const auto& selected = connections_->selectedApp();
    for (const auto& app : apps) {
        if (!selected || app.key == *selected) return CaptureFile::suggestedName(text(app.app->displayName()));
    }
    return CaptureFile::suggestedName({});
}

const HostSummary* GlobeSidePanelState::selectedSummary() const {
    if (!connections_ || !connections_->selectedHost()) return nullptr;
    return connections_->host(*connections_->selectedHost());
}

void GlobeSidePanelState::refreshCard() {
    const HostSummary* host = selectedSummary();
    QVariantMap card = host ? HostTexts::selectedCard(*host, rules_, QLocale()) : QVariantMap();
    if (card == card_) return;
    if (card.value("appKey") != card_.value("appKey") || card.value("remote") != card_.value("remote")) {
        cardFailure_.clear();
    }
    card_ = std::move(card);
    Q_EMIT cardChanged();
}

QString GlobeSidePanelState::cardDecision() const {
    const HostSummary* host = selectedSummary();
    if (!host) return {};
    const auto found = decidedFor_.find(keyOf(host->key));
    if (found == decidedFor_.end()) return {};
    return found->second == tolva::Action::allow ? QStringLiteral("allow") : QStringLiteral("deny");
}

void GlobeSidePanelState::selectApp(const QString& key) {
    if (!connections_) return;
    connections_->setSelectedApp(key.isEmpty() ? std::nullopt : std::optional(key.toStdString()));
}

void GlobeSidePanelState::toggleKind(const QString& category) {
    const auto parsed = tolva::fromRawValue<tolva::Category>(category.toStdString());
    if (!connections_ || !parsed) return;
    auto hidden = connections_->hiddenCategories();
    if (!hidden.erase(*parsed)) hidden.insert(*parsed);
    connections_->setHiddenCategories(std::move(hidden));
}

void GlobeSidePanelState::selectHost(const QString& appKey, const QString& remote) {
    if (!connections_) return;
    const HostKey key{appKey.toStdString(), remote.toStdString()};
    connections_->setSelectedHost(connections_->selectedHost() == key ? std::nullopt : std::optional(key));
}

void GlobeSidePanelState::closeCard() {
    if (connections_) connections_->setSelectedHost(std::nullopt);
}

bool GlobeSidePanelState::addRule(tolva::Action action, bool wholeApp) {
    const HostSummary* host = selectedSummary();
    if (!host || !rules_) return false;
    const auto remote = wholeApp ? tolva::RemoteMatcher::any() : MapRules::hostTarget(*host);
    const tolva::Rule made = MapRules::rule(*host, action, remote, tolva::Date::now());
    const bool stored = MapRules::store(*rules_, std::span(&made, 1));
    cardFailure_ = stored ? QString() : QObject::tr("The rule couldn\u2019t be saved. Nothing was changed.");
    return stored;
}

void GlobeSidePanelState::decide(const QString& action) {
    const HostSummary* host = selectedSummary();
    if (!host) return;
    const auto chosen = action == QStringLiteral("allow") ? tolva::Action::allow : tolva::Action::deny;
    const HostKey key = host->key;
    // A rule that could not be stored is not a decision: the button stays, with the failure line.
    if (addRule(chosen, false)) decidedFor_[keyOf(key)] = chosen;
    Q_EMIT cardChanged();
}

void GlobeSidePanelState::alwaysAllow() {
    addRule(tolva::Action::allow, false);
    Q_EMIT cardChanged();
}

void GlobeSidePanelState::blockAppEverywhere() {
    addRule(tolva::Action::deny, true);
    Q_EMIT cardChanged();
}

void GlobeSidePanelState::exportCapture(const QString& path) {
    if (!connections_ || !rules_) return;
    const auto& home = rules_->appSettings().home.coord;
    const auto capture = connections_->captureExport("This Mac", connections_->selectedApp(), home.lat, home.lon);
    if (!capture) return;
    const QString file = path.startsWith(QStringLiteral("file:")) ? QUrl(path).toLocalFile() : path;
    const auto saved = CaptureFile::save(*capture, file);
    if (!saved && navigation_) {
        navigation_->setAlert(
            QObject::tr("The capture couldn\u2019t be saved: %1").arg(text(saved.error())).toStdString());
    }
}

}  // namespace sentora
