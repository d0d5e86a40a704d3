#include "home/HomeState.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "connections/ConnectionStore.h"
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
#include "locale/Locale.h"
#include "mainwindow/SnapshotSample.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/PeriodicLoop.h"
#include "score/SecurityScore.h"
#include "security/SecurityLevel.h"
#include "settings/AppUpdater.h"
#include "threats/IntelService.h"
#include "wording/ProtectionStatus.h"

namespace sentora {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }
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

void HomeState::setModel(AppModel* model) {
    if (model_ || !model) return;
    model_ = model;
    actions_ = std::make_unique<HomeActions>(*model, [this](Page page) { open(page); });
    Q_EMIT modelChanged();
    follow();
}

void HomeState::follow() {
    auto& rules = model_->rules();
    auto& connections = model_->connections();
    connect(model_, &AppModel::protectionChanged, this, &HomeState::protectionChanged);
    connect(model_, &AppModel::updateStatusChanged, this, &HomeState::readUpdate);
    connect(&model_->profiles(), &ProfileManager::wifiWarningChanged, this, &HomeState::readWifi);
    connect(&rules, &RuleStore::filterSettingsChanged, this, &HomeState::protectionChanged);
    connect(&rules, &RuleStore::filterSettingsChanged, this, &HomeState::weatherChanged);
    connect(this, &HomeState::figuresChanged, this, &HomeState::weatherChanged);
    connect(&connections, &ConnectionStore::uploadSurgesChanged, this, &HomeState::weatherChanged);
    connect(&connections, &ConnectionStore::hostsChanged, this, &HomeState::readHosts);
    connect(&connections, &ConnectionStore::currentRateChanged, this, &HomeState::showRate);
    connect(&connections, &ConnectionStore::ratesChanged, this, &HomeState::redrawChart);
    connect(this, &HomeState::chartSizeChanged, this, &HomeState::redrawChart);
    // Views bound before the model came read it now.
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
    if (snapshot_ || refreshLoop_ || !model_) return;
    refreshLoop_ = PeriodicLoop::start(model_->scheduler(), refreshPeriod, refreshPeriod, [this] { refresh(); });
}

void HomeState::refresh() {
    if (!model_) return;
    auto today = snapshot_ ? snapshotSampleToday() : model_->dailyStats(model_->scheduler().now());
    auto heat = snapshot_ ? WeekHeatMap::syntheticWeek() : model_->weekActivityGrid();
    // Read every 30 s; the view is told only of figures that changed, or of a new hour, which
    // the weather and the hour labels go by.
    const auto hour = static_cast<std::int64_t>(std::floor(model_->scheduler().now().secondsSince1970 / 3600));
    if (today != today_ || heat != heat_ || hour != figuresHour_) {
        today_ = std::move(today);
        heat_ = heat;
        figuresHour_ = hour;
        heatCells_.show(heat_, WeekHeatMapCells::labels(model_->scheduler().now(), tolva::Calendar::current()));
        Q_EMIT figuresChanged();
    }
}

void HomeState::readUpdate() {
    const auto update = text(HomeStatus::updateChipTitle(model_->appUpdater().status()).value_or(""));
    if (update != updateTitle_) {
        updateTitle_ = update;
        Q_EMIT updateChanged();
    }
}

void HomeState::readWifi() {
    const auto warning = model_->profiles().wifiWarning();
    auto look = warning ? std::optional(WiFiTrustBanner::look(*warning)) : std::nullopt;
    if (look == wifiLook_) return;
    wifiLook_ = std::move(look);
    Q_EMIT wifiChanged();
}

QString HomeState::wifiTitle() const { return wifiLook_ ? text(wifiLook_->title) : QString(); }
QString HomeState::wifiExplanation() const { return wifiLook_ ? text(wifiLook_->explanation) : QString(); }
QString HomeState::wifiSymbol() const { return wifiLook_ ? text(wifiLook_->symbol) : QString(); }

void HomeState::trustWifi() {
    if (model_ && wifiLook_) model_->profiles().trustCurrentNetwork();
}

void HomeState::open(Page page) { Q_EMIT openPage(static_cast<int>(page)); }

// ---- Header and status block ----

QString HomeState::statusTone() const {
    return model_ ? text(HomeStatus::tone(model_->protectionStatus())) : QString("danger");
}

QString HomeState::statusTitle() const {
    if (!model_) return {};
    return text(tolva::localizedFormat("Protection: %@", {tolva::title(model_->protectionStatus())}));
}

QString HomeState::levelText() const {
    if (!model_) return {};
    return text(tolva::localizedFormat("· %@ mode", {tolva::title(model_->rules().filterSettings().securityLevel)}));
}

int HomeState::level() const { return model_ ? static_cast<int>(model_->rules().filterSettings().securityLevel) : 0; }

QString HomeState::headline() const {
    return model_ ? text(HomeStatus::headline(model_->protectionStatus())) : QString();
}

QString HomeState::detail() const { return model_ ? text(tolva::detail(model_->protectionStatus())) : QString(); }

QString HomeState::statusMascot() const { return model_ ? model_->statusMascotName() : QString(); }

bool HomeState::alarming() const { return !model_ || HomeStatus::alarming(model_->protectionStatus()); }

namespace {

HomeStatus::Button statusButton(AppModel* model) {
    if (!model) return {};
    return HomeStatus::button(model->protectionStatus(), model->securityScore());
}

}  // namespace

QString HomeState::buttonKind() const {
    switch (statusButton(model_).kind) {
        case HomeStatus::Button::Kind::none: return "none";
        case HomeStatus::Button::Kind::finishSetup: return "finishSetup";
        case HomeStatus::Button::Kind::tip: return "tip";
    }
    return "none";
}

QString HomeState::buttonTitle() const { return text(statusButton(model_).title); }
QString HomeState::buttonSymbol() const { return text(statusButton(model_).symbol); }
QString HomeState::buttonTooltip() const { return text(statusButton(model_).tooltip); }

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

namespace {

WeatherPill::Look weatherLook(AppModel* model, const tolva::DailyStats& today) {
    if (!model) return {};
    const auto now = model->scheduler().now();
    return WeatherPill::look({.today = today,
                              .surges = model->connections().uploadSurges(),
                              .killSwitch = model->rules().filterSettings().killSwitch,
                              .hour = tolva::Calendar::current().components(now).hour},
                             tolva::Locale::current());
}

}  // namespace

QString HomeState::weatherSymbol() const { return text(weatherLook(model_, today_).symbol); }
QString HomeState::weatherTone() const { return text(weatherLook(model_, today_).tone); }
QString HomeState::weatherHeadline() const { return text(weatherLook(model_, today_).headline); }
QString HomeState::weatherDetail() const { return text(weatherLook(model_, today_).detail); }
QString HomeState::weatherTooltip() const { return text(weatherLook(model_, today_).tooltip); }
bool HomeState::weatherStorm() const { return weatherLook(model_, today_).storm; }
QString HomeState::weatherAccessible() const { return text(weatherLook(model_, today_).accessibleLabel()); }

void HomeState::openWeather() {
    if (model_) open(WeatherPill::target(model_->connections().uploadSurges()));
}

// ---- Suggestions ----

bool HomeState::fixedSuggestions() const { return !model_ || model_->connections().suggestions().empty(); }

QVariantList HomeState::makeSuggestions() const {
    QVariantList cards;
    if (!model_) return cards;
    auto& connections = model_->connections();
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
    auto& intel = model_->intel();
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
    if (!model_ || index < 0) return;
    auto& connections = model_->connections();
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
    const auto card = HomeSuggestions::card(summary, HomeSuggestions::flags(summary, model_->intel()));
    const auto rule = HomeSuggestions::rule(card.action, summary, tolva::UUID::random(), model_->scheduler().now());
    if (!rule) {
        open(Page::suggested);
        return;
    }
    model_->rules().upsert(*rule);
    connections.settle(summary.key);
}

// ---- Live traffic ----

QString HomeState::inText() const {
    const auto& current = model_ ? model_->connections().currentRate() : std::nullopt;
    return text(tolva::transferRateText(current ? current->bytesIn : 0));
}

QString HomeState::outText() const {
    const auto& current = model_ ? model_->connections().currentRate() : std::nullopt;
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
        chart_ = model_ ? TrafficChart::geometry(model_->connections().rates(), chartWidth_, chartHeight_)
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
    if (!model_) return rows;
    for (const auto& app : TopApps::shown(model_->connections().apps())) {
        rows.append(QVariantMap{{"name", text(app.app.displayName())},
                                {"path", text(app.app.path)},
                                {"bytes", text(tolva::fileSizeText(app.bytes))}});
    }
    return rows;
}

double HomeState::barWidth(int row, double width) const {
    if (!model_ || row < 0) return TopApps::shortestBar;
    const auto shown = TopApps::shown(model_->connections().apps());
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
    const auto button = statusButton(model_);
    switch (button.kind) {
        case HomeStatus::Button::Kind::none: return;
        case HomeStatus::Button::Kind::finishSetup: open(Page::setup); return;
        case HomeStatus::Button::Kind::tip: actions_->perform(*button.action); return;
    }
}

}  // namespace sentora
