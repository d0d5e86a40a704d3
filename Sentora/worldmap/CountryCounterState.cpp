#include "worldmap/CountryCounterState.h"

#include <QDateTime>
#include <QLocale>
#include <QSettings>
#include <algorithm>

#include "connections/ConnectionStore.h"
#include "kit/QtText.h"
#include "locale/Locale.h"
#include "locale/LocaleFormat.h"
#include "rules/RuleStore.h"
#include "worldmap/CountryCounter.h"
#include "worldmap/MapRules.h"

namespace sentora {
namespace {

QString sinceText(const tolva::UploadSurge& surge) {
    const auto seconds = static_cast<qint64>(surge.since.secondsSince1970);
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds).time(), QLocale::ShortFormat);
}

}  // namespace

CountryCounterState::CountryCounterState(QObject* parent)
    : CountryCounterState(std::make_unique<QSettings>(), parent) {}

CountryCounterState::CountryCounterState(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    expanded_ = settings_->value(expandedKey, false).toBool();
}

CountryCounterState::~CountryCounterState() = default;

ConnectionStore* CountryCounterState::connections() const { return connections_; }
RuleStore* CountryCounterState::rules() const { return rules_; }

void CountryCounterState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    for (const auto& connection : watched_) disconnect(connection);
    watched_.clear();
    connections_ = connections;
    if (connections_) {
        for (const auto signal : {&ConnectionStore::hostsChanged, &ConnectionStore::filteredHostsChanged,
                                  &ConnectionStore::uploadSurgesChanged, &ConnectionStore::selectedCountryChanged}) {
            watched_.push_back(connect(connections_, signal, this, &CountryCounterState::refresh));
        }
    }
    Q_EMIT servicesChanged();
    refresh();
}

void CountryCounterState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    rules_ = rules;
    Q_EMIT servicesChanged();
}

void CountryCounterState::setFocused(const QString& code) {
    if (focused_ == code) return;
    focused_ = code;
    refresh();
}

void CountryCounterState::setExpanded(bool expanded) {
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    settings_->setValue(expandedKey, expanded);
    refresh();
}

QString CountryCounterState::countText() const { return CountryCounter::countText(tallies_.size()); }

bool CountryCounterState::filtered() const { return connections_ && connections_->selectedCountry().has_value(); }

void CountryCounterState::refresh() {
    tallies_.clear();
    if (connections_) {
        tallies_ =
            CountryTally::tally(connections_->filteredHosts(), connections_->uploadSurges(), tolva::Locale::current());
    }
    const std::size_t shown = CountryCounter::visibleRows(tallies_, expanded_);
    std::int64_t most = 1;
    for (const auto& tally : tallies_) most = std::max(most, tally.requests);
    const auto filter = connections_ ? connections_->selectedCountry() : std::nullopt;
    rows_.clear();
    for (std::size_t i = 0; i < shown; ++i) {
        const CountryTally& tally = tallies_[i];
        const QString code = text(tally.code);
        const QString name = text(tally.name);
        const bool isFocused = focused_ == code;
        const QString since = tally.surge ? sinceText(*tally.surge) : QString();
        const auto sentence = CountryCounter::surgeSentence(tally, since);
        const QString figure =
            tally.surge ? CountryCounter::surgeRate(*tally.surge)
                        : text(tolva::LocaleFormat::compactInteger(tally.requests, tolva::Locale::current()));
        rows_.append(QVariantMap{
            {"code", code},
            {"name", name},
            {"fraction", static_cast<double>(tally.requests) / static_cast<double>(most)},
            {"figure", figure},
            {"surge", tally.surge.has_value()},
            {"focused", isFocused},
            {"filtered", filter == tally.code},
            {"help", sentence    ? *sentence
                     : isFocused ? QObject::tr("Click to let the globe turn again")
                                 : QObject::tr("Click to show this country on the globe")},
            {"accessibleName", name + QStringLiteral(", ") +
                                   (sentence ? *sentence : QLocale().toString(static_cast<qlonglong>(tally.requests)))},
        });
    }
    banner_.clear();
    const auto first = std::find_if(tallies_.begin(), tallies_.end(), [](const CountryTally& t) { return t.surge; });
    if (first != tallies_.end()) {
        if (const auto made = CountryCounter::banner(tallies_, sinceText(*first->surge))) {
            banner_ = {{"title", made->title}, {"detail", made->detail}};
        }
    }
    Q_EMIT rowsChanged();
}

const CountryTally* CountryCounterState::tally(const QString& code) const {
    const auto found = std::find_if(tallies_.begin(), tallies_.end(),
                                    [&](const CountryTally& t) { return t.code == code.toStdString(); });
    return found == tallies_.end() ? nullptr : &*found;
}

void CountryCounterState::clickRow(const QString& code) { Q_EMIT focusRequested(focused_ == code ? QString() : code); }

void CountryCounterState::toggleFilter(const QString& code) {
    if (!connections_) return;
    const bool active = connections_->selectedCountry() == code.toStdString();
    connections_->setSelectedCountry(active ? std::nullopt : std::optional(code.toStdString()));
    Q_EMIT focusRequested(code);
}

void CountryCounterState::showAll() {
    if (connections_) connections_->setSelectedCountry(std::nullopt);
}

void CountryCounterState::askToBlock(const QString& code) {
    const CountryTally* found = tally(code);
    if (!found || !connections_) return;
    const auto targets = CountryCounter::blockTargets(*found, *connections_);
    pendingBlock_ = {{"code", code},
                     {"question", CountryCounter::blockQuestion(targets.size(), text(found->name))},
                     {"targets", static_cast<int>(targets.size())}};
    blockFailure_.clear();
    Q_EMIT pendingChanged();
}

void CountryCounterState::confirmBlock() {
    const CountryTally* found = tally(pendingBlock_.value("code").toString());
    if (found && connections_ && rules_) {
        std::vector<tolva::Rule> made;
        const tolva::Date now = tolva::Date::now();
        for (const HostSummary& host : CountryCounter::blockTargets(*found, *connections_)) {
            made.push_back(MapRules::rule(host, tolva::Action::deny, MapRules::hostTarget(host), now));
        }
        if (!MapRules::store(*rules_, made)) {
            blockFailure_ = QObject::tr("Some block rules couldn\u2019t be saved. Those destinations are not blocked.");
        }
    }
    pendingBlock_.clear();
    Q_EMIT pendingChanged();
}

void CountryCounterState::cancelBlock() {
    pendingBlock_.clear();
    Q_EMIT pendingChanged();
}

}  // namespace sentora
