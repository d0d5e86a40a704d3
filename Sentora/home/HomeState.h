#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

#include "home/TrafficChart.h"
#include "home/TrafficFigures.h"
#include "home/WeatherPill.h"
#include "home/WeekHeatMapCells.h"
#include "home/WiFiTrustBanner.h"
#include "navigation/Page.h"
#include "scheduling/OncePerTick.h"
#include "wording/DailyStats.h"

namespace sentora {

class AppUpdater;
class ConnectionStore;
class Firewall;
class HomeActions;
class IntelService;
class PeriodicLoop;
class ProfileManager;
class RuleStore;
class Scheduler;

// What the Home page shows and what its controls do. Today's counters are the stored day, read
// when the page appears, when a minute's counts are stored, when the rules change (the
// autopilot's make its reviews) and every 30 seconds (a new day), with the unfinished minute's
// counts added at each second's tick; so they count what the sidebar counts as it happens. The
// week's heat map is read with them (sample figures in a still picture); everything else follows
// the services at once. Each group of values has its own change signal, wired to every input of
// the group; the suggestions and the busiest apps take the store's batches once a second (see
// OncePerTick). The services are each set once; the state follows them once all are given.
class HomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ProfileManager* profiles READ profiles WRITE setProfiles NOTIFY servicesChanged)
    Q_PROPERTY(sentora::AppUpdater* updater READ updater WRITE setUpdater NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("places/ProfileManager.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_MOC_INCLUDE("settings/AppUpdater.h")
    Q_MOC_INCLUDE("intel/IntelService.h")
    Q_PROPERTY(bool snapshot MEMBER snapshot_ NOTIFY snapshotChanged)

    // Header and status block.
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY protectionChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY protectionChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY protectionChanged)
    Q_PROPERTY(int level READ level NOTIFY protectionChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY protectionChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY protectionChanged)
    Q_PROPERTY(QString statusMascot READ statusMascot NOTIFY protectionChanged)
    Q_PROPERTY(bool alarming READ alarming NOTIFY protectionChanged)
    // "none", "finishSetup" or "tip".
    Q_PROPERTY(QString buttonKind READ buttonKind NOTIFY protectionChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY protectionChanged)
    Q_PROPERTY(QString buttonSymbol READ buttonSymbol NOTIFY protectionChanged)
    Q_PROPERTY(QString buttonTooltip READ buttonTooltip NOTIFY protectionChanged)
    // The security modes in order: maps of title, symbol and summary.
    Q_PROPERTY(QVariantList levels READ levels CONSTANT)
    // "Update to 2.1.0" while a release is on offer, else empty.
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY updateChanged)

    // The Wi-Fi trust banner: shown while the joined network looks like a fake.
    Q_PROPERTY(bool wifiShown READ wifiShown NOTIFY wifiChanged)
    Q_PROPERTY(QString wifiTitle READ wifiTitle NOTIFY wifiChanged)
    Q_PROPERTY(QString wifiExplanation READ wifiExplanation NOTIFY wifiChanged)
    Q_PROPERTY(QString wifiSymbol READ wifiSymbol NOTIFY wifiChanged)
    Q_PROPERTY(bool wifiAlarming READ wifiAlarming NOTIFY wifiChanged)
    Q_PROPERTY(bool wifiAsksFirst READ wifiAsksFirst NOTIFY wifiChanged)

    // Today's counters and the week, as of the last refresh.
    Q_PROPERTY(QString connectionsText READ connectionsText NOTIFY figuresChanged)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY figuresChanged)
    Q_PROPERTY(QString reviewsText READ reviewsText NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList connectionsSeries READ connectionsSeries NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList blockedSeries READ blockedSeries NOTIFY figuresChanged)
    // The week's 7 × 24 cells, told of their own changes.
    Q_PROPERTY(sentora::WeekHeatMapCells* heatCells READ heatCells CONSTANT)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY figuresChanged)
    // The hour axis: the labels of 0, 12 and 23.
    Q_PROPERTY(QStringList hourMarks READ hourMarks NOTIFY figuresChanged)

    // The privacy-weather pill.
    Q_PROPERTY(QString weatherSymbol READ weatherSymbol NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherTone READ weatherTone NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherHeadline READ weatherHeadline NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherDetail READ weatherDetail NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherTooltip READ weatherTooltip NOTIFY weatherChanged)
    Q_PROPERTY(bool weatherStorm READ weatherStorm NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherAccessible READ weatherAccessible NOTIFY weatherChanged)

    // Suggestion cards (maps of symbol, title, text, tag, danger), or the fixed cards.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool fixedSuggestions READ fixedSuggestions NOTIFY suggestionsChanged)

    // Whether any of the live traffic card is in view. Out of view its figures and chart are
    // not told of new samples, each of which would cost the whole window a frame for nothing;
    // coming into view they show the latest at once.
    Q_PROPERTY(bool trafficShown READ trafficShown WRITE setTrafficShown NOTIFY trafficShownChanged)
    // Live traffic: the figures, and the chart drawn in `chartWidth` × `chartHeight`.
    Q_PROPERTY(QString inText READ inText NOTIFY trafficChanged)
    Q_PROPERTY(QString outText READ outText NOTIFY trafficChanged)
    Q_PROPERTY(double chartWidth READ chartWidth WRITE setChartWidth NOTIFY chartSizeChanged)
    Q_PROPERTY(double chartHeight READ chartHeight WRITE setChartHeight NOTIFY chartSizeChanged)
    Q_PROPERTY(QString inArea READ inArea NOTIFY chartChanged)
    Q_PROPERTY(QString outLine READ outLine NOTIFY chartChanged)
    // Maps of y and label.
    Q_PROPERTY(QVariantList axisMarks READ axisMarks NOTIFY chartChanged)

    // Most active apps: maps of name, path, bytes (text) and raw bytes.
    Q_PROPERTY(QVariantList topApps READ topApps NOTIFY appsChanged)

public:
    static constexpr double refreshPeriod = 30;

    explicit HomeState(QObject* parent = nullptr);
    ~HomeState() override;

    Firewall* firewall() const;
    ConnectionStore* connections() const;
    RuleStore* rules() const;
    IntelService* intel() const;
    ProfileManager* profiles() const;
    AppUpdater* updater() const;
    Scheduler* scheduler() const;
    void setFirewall(Firewall* firewall);
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setIntel(IntelService* intel);
    void setProfiles(ProfileManager* profiles);
    void setUpdater(AppUpdater* updater);
    void setScheduler(Scheduler* scheduler);

    // The page came on screen: reads the figures now and, unless in a still picture, every 30
    // seconds while this state lives.
    Q_INVOKABLE void appear();
    // Reads today's counters and the week.
    void refresh();
    // Adds the unfinished minute's counts to the stored day.
    void showLive();

    QString statusTone() const;
    QString statusTitle() const;
    QString levelText() const;
    int level() const;
    QString headline() const;
    QString detail() const;
    QString statusMascot() const;
    bool alarming() const;
    QString buttonKind() const;
    QString buttonTitle() const;
    QString buttonSymbol() const;
    QString buttonTooltip() const;
    QVariantList levels() const;
    QString updateTitle() const { return updateTitle_; }

    bool wifiShown() const { return wifiLook_.has_value(); }
    QString wifiTitle() const;
    QString wifiExplanation() const;
    QString wifiSymbol() const;
    bool wifiAlarming() const { return wifiLook_ && wifiLook_->alarming; }
    bool wifiAsksFirst() const { return wifiLook_ && wifiLook_->asksFirst; }

    const tolva::DailyStats& today() const { return today_; }
    const TrafficFigures::WeekGrid& heat() const { return heat_; }
    QString connectionsText() const;
    QString blockedText() const;
    QString reviewsText() const;
    QVariantList connectionsSeries() const;
    QVariantList blockedSeries() const;
    WeekHeatMapCells* heatCells() { return &heatCells_; }
    QStringList weekdays() const;
    QStringList hourMarks() const;

    QString weatherSymbol() const;
    QString weatherTone() const;
    QString weatherHeadline() const;
    QString weatherDetail() const;
    QString weatherTooltip() const;
    bool weatherStorm() const;
    QString weatherAccessible() const;

    QVariantList suggestions() const { return suggestions_; }
    bool fixedSuggestions() const;

    bool trafficShown() const { return trafficShown_; }
    void setTrafficShown(bool shown);
    QString inText() const;
    QString outText() const;
    double chartWidth() const { return chartWidth_; }
    double chartHeight() const { return chartHeight_; }
    void setChartWidth(double width);
    void setChartHeight(double height);
    QString inArea() const;
    QString outLine() const;
    QVariantList axisMarks() const;

    QVariantList topApps() const { return topApps_; }
    // The bar of a shown app in an area `width` wide.
    Q_INVOKABLE double barWidth(int row, double width) const;

    // ---- What the controls do; pages are given by their position in sidebar order ----
    Q_INVOKABLE void setSecurityLevel(int level);
    // The status block's button.
    Q_INVOKABLE void pressButton();
    // A suggestion card's tag: its action, or the fixed card's page.
    Q_INVOKABLE void applySuggestion(int index);
    Q_INVOKABLE void openWeather();
    // The banner's answer: the joined access point is genuine.
    Q_INVOKABLE void trustWifi();

Q_SIGNALS:
    void servicesChanged();
    void snapshotChanged();
    void protectionChanged();
    void updateChanged();
    void wifiChanged();
    void figuresChanged();
    void weatherChanged();
    void suggestionsChanged();
    void trafficShownChanged();
    void trafficChanged();
    void chartSizeChanged();
    void chartChanged();
    void appsChanged();
    // Home asks the main window to show a page.
    void openPage(int page);

private:
    // Sets a service once; the state follows them all once the last one comes.
    template <class Service>
    void give(QPointer<Service>& slot, Service* service);
    bool ready() const;
    void follow();
    void open(Page page);
    void readHosts();
    tolva::DailyStats::Sample unstoredMinute() const;
    void readUpdate();
    void readWifi();
    QVariantList makeSuggestions() const;
    WeatherPill::Look weatherLook() const;
    QVariantList makeTopApps() const;
    void showRate();
    void redrawChart();
    const TrafficChart::Geometry& chart() const;

    QPointer<Firewall> firewall_;
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<IntelService> intel_;
    QPointer<ProfileManager> profiles_;
    QPointer<AppUpdater> updater_;
    QPointer<Scheduler> scheduler_;
    bool snapshot_ = false;
    std::unique_ptr<HomeActions> actions_;
    std::shared_ptr<PeriodicLoop> refreshLoop_;
    tolva::DailyStats stored_ = tolva::DailyStats::empty;  // the day as the database has it
    tolva::DailyStats today_ = tolva::DailyStats::empty;   // with the unfinished minute
    TrafficFigures::WeekGrid heat_{};
    std::optional<std::int64_t> figuresHour_;  // the hour of the figures' last reading
    WeekHeatMapCells heatCells_;
    QString updateTitle_;
    std::optional<WiFiTrustBanner::Look> wifiLook_;
    bool trafficShown_ = true;
    double chartWidth_ = 0;
    double chartHeight_ = 0;
    QVariantList suggestions_;
    QVariantList topApps_;
    // The cards and the busiest apps follow the store's batches once its second.
    OncePerTick hosts_{[this] { readHosts(); }};
    mutable std::optional<TrafficChart::Geometry> chart_;  // made when first read after a change
};

}  // namespace sentora
