#include "home/HomeState.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "home/HomeActions.h"
#include "home/HomeStatus.h"
#include "home/HomeSuggestions.h"
#include "home/TopApps.h"
#include "home/TrafficChart.h"
#include "home/WeatherPill.h"
#include "home/WeekHeatMap.h"
#include "intel/IntelService.h"
#include "kit/QtText.h"
#include "locale/Locale.h"
#include "mainwindow/SnapshotSample.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"
#include "score/SecurityScore.h"
#include "security/SecurityLevel.h"
#include "settings/AppUpdater.h"
#include "wording/ProtectionStatus.h"

namespace sentora {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

QVariantList numbers(const tolva::DailyStats::Hours& hours) {
    QVariantList list;
    for (auto value : hours) list.append(static_cast<double>(value));
    return list;
}

}  // namespace

HomeState::HomeState(QObject* parent) : QObject(parent), heatCells_(this) {}

HomeState::~HomeState() {
    if (refreshLoop_) refreshLoop_->cancel();
}

void HomeState::setFirewall(Firewall* firewall) { give(firewall_, firewall); }
void HomeState::setConnections(ConnectionStore* connections) { give(connections_, connections); }
void HomeState::setRules(RuleStore* rules) { give(rules_, rules); }
void HomeState::setIntel(IntelService* intel) { give(intel_, intel); }
void HomeState::setProfiles(ProfileManager* profiles) { give(profiles_, profiles); }
void HomeState::setUpdater(AppUpdater* updater) { give(updater_, updater); }
void HomeState::setScheduler(Scheduler* scheduler) { give(scheduler_, scheduler); }

template <class Service>
void HomeState::give(QPointer<Service>& slot, Service* service) {
    if (slot || !service) return;
    slot = service;
    Q_EMIT servicesChanged();
    if (!ready()) return;
    actions_ = std::make_unique<HomeActions>(*rules_, *firewall_, [this](Page page) { open(page); });
    follow();
}

bool HomeState::ready() const {
    return firewall_ && connections_ && rules_ && intel_ && profiles_ && updater_ && scheduler_;
}

void HomeState::follow() {
    auto& rules = *rules_;
    auto& connections = *connections_;
    connect(firewall_, &Firewall::protectionChanged, this, &HomeState::protectionChanged);
    connect(updater_, &AppUpdater::statusChanged, this, &HomeState::readUpdate);
    connect(profiles_, &ProfileManager::wifiWarningChanged, this, &HomeState::readWifi);
    connect(&rules, &RuleStore::filterSettingsChanged, this, &HomeState::protectionChanged);
    connect(&rules, &RuleStore::filterSettingsChanged, this, &HomeState::weatherChanged);
    connect(this, &HomeState::figuresChanged, this, &HomeState::weatherChanged);
    connect(&connections, &ConnectionStore::uploadSurgesChanged, this, &HomeState::weatherChanged);
    connect(&connections, &ConnectionStore::hostsChanged, this, [this] { hosts_.changed(); });
    connect(&connections, &ConnectionStore::secondTicked, this, [this] { hosts_.ticked(); });
    connect(&connections, &ConnectionStore::currentRateChanged, this, &HomeState::showRate);
    connect(&connections, &ConnectionStore::ratesChanged, this, &HomeState::redrawChart);
    // Today's counters: the minute's counts as they come, the stored ones as they are stored,
    // the autopilot's reviews as its rules are made.
    connect(&connections, &ConnectionStore::secondTicked, this, &HomeState::showLive);
    connect(&connections, &ConnectionStore::minuteEnded, this, &HomeState::refresh);
    connect(&rules, &RuleStore::rulesChanged, this, &HomeState::refresh);
    connect(this, &HomeState::chartSizeChanged, this, &HomeState::redrawChart);
    // Views bound before the services came read them now.
    Q_EMIT protectionChanged();
    Q_EMIT weatherChanged();
    readHosts();
    readUpdate();
    readWifi();
    Q_EMIT trafficChanged();
    redrawChart();
}

// The cards and rows are rebuilt by the view when their list changes: most batches of events
// change neither.
void HomeState::readHosts() {
    if (auto cards = makeSuggestions(); cards != suggestions_) {
        suggestions_ = std::move(cards);
        Q_EMIT suggestionsChanged();
    }
    if (auto rows = makeTopApps(); rows != topApps_) {
        topApps_ = std::move(rows);
        Q_EMIT appsChanged();
    }
}

void HomeState::showRate() {
    if (trafficShown_) Q_EMIT trafficChanged();
}

// A new sample every second: the chart is told only when what it draws differs and can be seen,
// so a quiet chart or one out of view draws no frame.
void HomeState::redrawChart() {
    if (!trafficShown_) {
        chart_.reset();
        return;
    }
    if (!chart_) {
        Q_EMIT chartChanged();
        return;
    }
    auto drawn = std::move(*chart_);
    chart_.reset();
    if (chart() != drawn) Q_EMIT chartChanged();
}

void HomeState::appear() {
    refresh();
    if (snapshot_ || refreshLoop_ || !ready()) return;
    refreshLoop_ = PeriodicLoop::start(*scheduler_, refreshPeriod, refreshPeriod, [this] { refresh(); });
}

void HomeState::refresh() {
    if (!ready()) return;
    const auto now = scheduler_->now();
    const auto calendar = tolva::Calendar::current();
    stored_ = snapshot_ ? snapshotSampleToday()
                        : TrafficFigures::storedDay(rules_->db().get(), rules_->rules(), now, calendar);
    auto heat =
        snapshot_ ? WeekHeatMap::syntheticWeek() : TrafficFigures::storedWeek(rules_->db().get(), now, calendar);
    // The view is told only of figures that changed, or of a new hour, which the weather and the
    // hour labels go by.
    const auto hour = static_cast<std::int64_t>(std::floor(now.secondsSince1970 / 3600));
    if (heat != heat_ || hour != figuresHour_) {
        heat_ = heat;
        figuresHour_ = hour;
        heatCells_.show(heat_, WeekHeatMapCells::labels(now, calendar));
        today_ = TrafficFigures::withUnstored(stored_, unstoredMinute(), now, calendar);
        Q_EMIT figuresChanged();
        return;
    }
    showLive();
}

void HomeState::showLive() {
    if (!ready()) return;
    auto today = TrafficFigures::withUnstored(stored_, unstoredMinute(), scheduler_->now(), tolva::Calendar::current());
    if (today == today_) return;
    today_ = std::move(today);
    Q_EMIT figuresChanged();
}

tolva::DailyStats::Sample HomeState::unstoredMinute() const {
    // A still picture's figures are all there is to show.
    return snapshot_ ? tolva::DailyStats::Sample{} : connections_->currentMinute();
}

void HomeState::readUpdate() {
    const auto update = text(HomeStatus::updateChipTitle(updater_->status()).value_or(""));
    if (update != updateTitle_) {
        updateTitle_ = update;
        Q_EMIT updateChanged();
    }
}

void HomeState::readWifi() {
    const auto warning = profiles_->wifiWarning();
    auto look = warning ? std::optional(WiFiTrustBanner::look(*warning)) : std::nullopt;
    if (look == wifiLook_) return;
    wifiLook_ = std::move(look);
    Q_EMIT wifiChanged();
}

QString HomeState::wifiTitle() const { return wifiLook_ ? text(wifiLook_->title) : QString(); }
QString HomeState::wifiExplanation() const { return wifiLook_ ? text(wifiLook_->explanation) : QString(); }
QString HomeState::wifiSymbol() const { return wifiLook_ ? text(wifiLook_->symbol) : QString(); }

void HomeState::trustWifi() {
    if (ready() && wifiLook_) profiles_->trustCurrentNetwork();
}

void HomeState::open(Page page) { Q_EMIT openPage(static_cast<int>(page)); }

// ---- Header and status block ----

QString HomeState::statusTone() const {
    return ready() ? text(HomeStatus::tone(firewall_->protectionStatus())) : QString("danger");
}

QString HomeState::statusTitle() const {
    if (!ready()) return {};
    return text(tolva::localizedFormat("Protection: %@", {tolva::title(firewall_->protectionStatus())}));
}

QString HomeState::levelText() const {
    if (!ready()) return {};
    return text(tolva::localizedFormat("· %@ mode", {tolva::title(rules_->filterSettings().securityLevel)}));
}

int HomeState::level() const { return ready() ? static_cast<int>(rules_->filterSettings().securityLevel) : 0; }

QString HomeState::headline() const {
    return ready() ? text(HomeStatus::headline(firewall_->protectionStatus())) : QString();
}

QString HomeState::detail() const { return ready() ? text(tolva::detail(firewall_->protectionStatus())) : QString(); }

QString HomeState::statusMascot() const { return ready() ? firewall_->statusMascotName() : QString(); }

bool HomeState::alarming() const { return !ready() || HomeStatus::alarming(firewall_->protectionStatus()); }

namespace {

HomeStatus::Button statusButton(const Firewall* firewall) {
    if (!firewall) return {};
    return HomeStatus::button(firewall->protectionStatus(), firewall->securityScore());
}

}  // namespace

QString HomeState::buttonKind() const {
    switch (statusButton(ready() ? firewall_.get() : nullptr).kind) {
        case HomeStatus::Button::Kind::none: return "none";
        case HomeStatus::Button::Kind::finishSetup: return "finishSetup";
        case HomeStatus::Button::Kind::tip: return "tip";
    }
    return "none";
}

QString HomeState::buttonTitle() const { return text(statusButton(ready() ? firewall_.get() : nullptr).title); }
QString HomeState::buttonSymbol() const { return text(statusButton(ready() ? firewall_.get() : nullptr).symbol); }
QString HomeState::buttonTooltip() const { return text(statusButton(ready() ? firewall_.get() : nullptr).tooltip); }

QVariantList HomeState::levels() const {
    QVariantList list;
    for (const auto& entry : tolva::enumCases<tolva::SecurityLevel>) {
        list.append(QVariantMap{{"title", text(tolva::title(entry.value))},
                                {"symbol", text(tolva::symbolName(entry.value))},
                                {"summary", text(tolva::summary(entry.value))}});
    }
    return list;
}

// ---- Figures ----

QString HomeState::connectionsText() const { return QLocale().toString(static_cast<qint64>(today_.connections)); }
QString HomeState::blockedText() const { return QLocale().toString(static_cast<qint64>(today_.blocked)); }
QString HomeState::reviewsText() const { return QLocale().toString(static_cast<qint64>(today_.aiReviews)); }
QVariantList HomeState::connectionsSeries() const { return numbers(today_.connectionsByHour); }
QVariantList HomeState::blockedSeries() const { return numbers(today_.blockedByHour); }

QStringList HomeState::weekdays() const {
    QStringList names;
    for (const auto& name : heatCells_.labels().weekdays) names.append(text(name));
    return names;
}

QStringList HomeState::hourMarks() const {
    const auto& hours = heatCells_.labels().hours;
    return {text(hours[0]), text(hours[12]), text(hours[23])};
}

// ---- Weather ----

WeatherPill::Look HomeState::weatherLook() const {
    if (!ready()) return {};
    const auto now = scheduler_->now();
    return WeatherPill::look({.today = today_,
                              .surges = connections_->uploadSurges(),
                              .killSwitch = rules_->filterSettings().killSwitch,
                              .hour = tolva::Calendar::current().components(now).hour},
                             tolva::Locale::current());
}

QString HomeState::weatherSymbol() const { return text(weatherLook().symbol); }
QString HomeState::weatherTone() const { return text(weatherLook().tone); }
QString HomeState::weatherHeadline() const { return text(weatherLook().headline); }
QString HomeState::weatherDetail() const { return text(weatherLook().detail); }
QString HomeState::weatherTooltip() const { return text(weatherLook().tooltip); }
bool HomeState::weatherStorm() const { return weatherLook().storm; }
QString HomeState::weatherAccessible() const { return text(weatherLook().accessibleLabel()); }

void HomeState::openWeather() {
    if (ready()) open(WeatherPill::target(connections_->uploadSurges()));
}

// ---- Suggestions ----

bool HomeState::fixedSuggestions() const { return !ready() || connections_->suggestions().empty(); }

QVariantList HomeState::makeSuggestions() const {
    QVariantList cards;
    if (!ready()) return cards;
    auto& connections = *connections_;
    const auto& waiting = connections.suggestions();
    if (waiting.empty()) {
        const auto fixed = HomeSuggestions::fixedCards(connections.totals().trackersBlocked,
                                                       static_cast<std::int64_t>(connections.apps().size()));
        for (const auto& card : fixed) {
            cards.append(QVariantMap{{"symbol", text(card.symbol)},
                                     {"title", text(card.title)},
                                     {"text", text(card.text)},
                                     {"tag", text(card.tag)},
                                     {"danger", false}});
        }
        return cards;
    }
    auto& intel = *intel_;
    for (std::size_t i = 0; i < std::min(waiting.size(), HomeSuggestions::cardLimit); ++i) {
        const auto card = HomeSuggestions::card(*waiting[i], HomeSuggestions::flags(*waiting[i], intel));
        cards.append(QVariantMap{{"symbol", text(card.symbol)},
                                 {"title", text(card.title)},
                                 {"text", text(card.body)},
                                 {"tag", text(card.tag)},
                                 {"danger", card.danger}});
    }
    return cards;
}

void HomeState::applySuggestion(int index) {
    if (!ready() || index < 0) return;
    auto& connections = *connections_;
    const auto& waiting = connections.suggestions();
    const auto position = static_cast<std::size_t>(index);
    if (waiting.empty()) {
        const auto fixed = HomeSuggestions::fixedCards(0, 0);
        if (position < fixed.size()) open(fixed[position].target);
        return;
    }
    if (position >= std::min(waiting.size(), HomeSuggestions::cardLimit)) return;
    // The summary is copied: the rule's push and the settle below change the host table.
    const HostSummary summary = *waiting[position];
    const auto card = HomeSuggestions::card(summary, HomeSuggestions::flags(summary, *intel_));
    const auto rule = HomeSuggestions::rule(card.action, summary, tolva::UUID::random(), scheduler_->now());
    if (!rule) {
        open(Page::suggested);
        return;
    }
    rules_->upsert(*rule);
    connections.settle(summary.key);
}

// ---- Live traffic ----

QString HomeState::inText() const {
    const auto& current = ready() ? connections_->currentRate() : std::nullopt;
    return text(tolva::transferRateText(current ? current->bytesIn : 0));
}

QString HomeState::outText() const {
    const auto& current = ready() ? connections_->currentRate() : std::nullopt;
    return text(tolva::transferRateText(current ? current->bytesOut : 0));
}

void HomeState::setTrafficShown(bool shown) {
    if (shown == trafficShown_) return;
    trafficShown_ = shown;
    Q_EMIT trafficShownChanged();
    if (!shown) return;
    Q_EMIT trafficChanged();
    Q_EMIT chartChanged();
}

void HomeState::setChartWidth(double width) {
    if (width == chartWidth_) return;
    chartWidth_ = width;
    Q_EMIT chartSizeChanged();
}

void HomeState::setChartHeight(double height) {
    if (height == chartHeight_) return;
    chartHeight_ = height;
    Q_EMIT chartSizeChanged();
}

const TrafficChart::Geometry& HomeState::chart() const {
    if (!chart_) {
        chart_ = ready() ? TrafficChart::geometry(connections_->rates(), chartWidth_, chartHeight_)
                         : TrafficChart::Geometry{};
    }
    return *chart_;
}

QString HomeState::inArea() const { return text(chart().inArea); }
QString HomeState::outLine() const { return text(chart().outLine); }

QVariantList HomeState::axisMarks() const {
    QVariantList marks;
    for (const auto& mark : chart().marks) {
        marks.append(QVariantMap{{"y", mark.y}, {"label", text(mark.label)}});
    }
    return marks;
}

// ---- Most active apps ----

QVariantList HomeState::makeTopApps() const {
    QVariantList rows;
    if (!ready()) return rows;
    for (const auto& app : TopApps::shown(connections_->apps())) {
        rows.append(QVariantMap{{"name", text(app.app->displayName())},
                                {"path", text(app.app->path)},
                                {"bytes", text(tolva::fileSizeText(app.bytes))}});
    }
    return rows;
}

double HomeState::barWidth(int row, double width) const {
    if (!ready() || row < 0) return TopApps::shortestBar;
    const auto shown = TopApps::shown(connections_->apps());
    if (static_cast<std::size_t>(row) >= shown.size()) return TopApps::shortestBar;
    return TopApps::barWidth(shown[static_cast<std::size_t>(row)].bytes, TopApps::peak(shown), width);
}

// ---- Controls ----

void HomeState::setSecurityLevel(int level) {
    const auto& cases = tolva::enumCases<tolva::SecurityLevel>;
    if (!actions_ || level < 0 || static_cast<std::size_t>(level) >= cases.size()) return;
    actions_->setSecurityLevel(cases[static_cast<std::size_t>(level)].value);
}

void HomeState::pressButton() {
    const auto button = statusButton(ready() ? firewall_.get() : nullptr);
    switch (button.kind) {
        case HomeStatus::Button::Kind::none: return;
        case HomeStatus::Button::Kind::finishSetup: open(Page::setup); return;
        case HomeStatus::Button::Kind::tip: actions_->perform(*button.action); return;
    }
}

Firewall* HomeState::firewall() const { return firewall_; }

ConnectionStore* HomeState::connections() const { return connections_; }

RuleStore* HomeState::rules() const { return rules_; }

IntelService* HomeState::intel() const { return intel_; }

ProfileManager* HomeState::profiles() const { return profiles_; }

AppUpdater* HomeState::updater() const { return updater_; }

Scheduler* HomeState::scheduler() const { return scheduler_; }

}  // namespace sentora
