/*
 * Feeds the home place's row and city search, and announces a new home without storing it. Typing
 * changes the query, the chips are searched afresh from it, and a pick or a located position
 * leaves through `homeChosen`. The row itself is read from the rule store and follows its
 * `appSettingsChanged`.
 */
#include "settingswindow/HomePlaceState.h"

#include <QPointer>

#include "foundation/Localization.h"
#include "kit/QtText.h"
#include "locale/LocaleFormat.h"
#include "places/Cities.h"
#include "places/OneShotLocator.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

// Shared by `chips` and `pickCity`, so an index means the same city in both as long as query and
// locale are unchanged. With nine matches the first six are kept, and valid indexes run from 0 to
// 5.
std::vector<Cities::City> found(const QString& query) {
    auto cities = Cities::matches(query.toStdString(), tolva::Locale::current());
    if (cities.size() > HomePlaceState::chipLimit) cities.resize(HomePlaceState::chipLimit);
    return cities;
}

}  // namespace

HomePlaceState::HomePlaceState(QObject* parent) : QObject(parent) {}

HomePlaceState::HomePlaceState(std::unique_ptr<OneShotLocator> locator, QObject* parent)
    : QObject(parent), locator_(std::move(locator)) {
    connect(locator_.get(), &OneShotLocator::errorChanged, this, &HomePlaceState::errorChanged);
}

// Defined here, where `OneShotLocator` is a complete type, as `unique_ptr` needs in order to
// delete it.
HomePlaceState::~HomePlaceState() = default;

RuleStore* HomePlaceState::rules() const { return rules_; }

void HomePlaceState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    connect(rules, &RuleStore::appSettingsChanged, this, &HomePlaceState::homeChanged);
    Q_EMIT rulesChanged();
    // The row changes too: until now it showed the default home, from here on the stored one.
    Q_EMIT homeChanged();
}

QString HomePlaceState::detail() const {
    const auto home = rules_ ? rules_->appSettings().home : AppSettings::defaultHome();
    const auto locale = tolva::Locale::current();
    const auto name = home.city ? *home.city : tolva::localized("Custom");
    return text(tolva::localizedFormat("%@ (%@, %@)", {name, tolva::LocaleFormat::decimal(home.coord.lat, 2, locale),
                                                       tolva::LocaleFormat::decimal(home.coord.lon, 2, locale)}));
}

void HomePlaceState::setQuery(const QString& query) {
    // Setting the same text again emits nothing, so the chips are not rebuilt for it.
    if (query == query_) return;
    query_ = query;
    Q_EMIT queryChanged();
}

QVariantList HomePlaceState::chips() const {
    QVariantList chips;
    int index = 0;
    for (const auto& city : found(query_)) {
        chips.append(QVariantMap{{"title", text(city.name + ", " + city.country)}, {"index", index++}});
    }
    return chips;
}

QString HomePlaceState::error() const { return locator_ ? locator_->error() : QString(); }

void HomePlaceState::pickCity(int index) {
    const auto cities = found(query_);
    if (index < 0 || index >= static_cast<int>(cities.size())) return;
    const auto& city = cities[static_cast<std::size_t>(index)];
    // `city` refers into the local list, so it stays valid whatever the receivers do to the query
    // or the settings.
    Q_EMIT homeChosen(city.lat, city.lon, text(city.name), text(city.country));
    setQuery({});
}

void HomePlaceState::useMyLocation() {
    // The answer may come after this object is gone; the guarded pointer is then null and the
    // position is dropped.
    QPointer<HomePlaceState> self(this);
    locator().request([self](tolva::Coord where) {
        if (self) Q_EMIT self->homeChosen(where.lat, where.lon, text(tolva::localized("My location")), QString());
    });
}

OneShotLocator& HomePlaceState::locator() {
    if (!locator_) {
        locator_ = std::make_unique<OneShotLocator>(std::make_unique<QtPositionSource>());
        connect(locator_.get(), &OneShotLocator::errorChanged, this, &HomePlaceState::errorChanged);
    }
    return *locator_;
}

}  // namespace sentora
