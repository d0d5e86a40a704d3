#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "connections/Destination.h"
#include "connections/EventRing.h"
#include "connections/FlowBaselines.h"
#include "connections/HostLists.h"
#include "connections/HostSummary.h"
#include "connections/ReverseDNS.h"
#include "connections/SharingTable.h"
#include "connections/TrafficCounters.h"
#include "foundation/Date.h"
#include "traffic/UploadSurgeDetector.h"
#include "wording/DailyStats.h"

namespace tolva {
class Categorizer;
class GeoResolver;
struct CaptureExport;
struct FlowEvent;
}  // namespace tolva

namespace sentora {

class MenuTracking;
class Scheduler;

// The live picture of which app talks to which destination during this run: one summary per app
// and destination, the latest events, per-flow byte baselines, per-second rates, heartbeats and
// minute roll-ups, and the lists the pages derive from them. Nothing of it is stored; a new run
// starts empty. It lives on the GUI thread. Its rows are the summaries in the order they first
// appeared; each batch of events changes them in place and tells views once, as inserted and
// changed rows (never a reset, so lists keep their place).
class ConnectionStore : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the connection store: model.connections")
    Q_PROPERTY(int count READ count NOTIFY hostsChanged)
    Q_PROPERTY(qint64 totalEvents READ totalEvents NOTIFY totalEventsChanged)
    Q_PROPERTY(qint64 totalConnections READ totalConnections NOTIFY totalConnectionsChanged)
    Q_PROPERTY(qint64 totalBlocked READ totalBlocked NOTIFY totalBlockedChanged)
    Q_PROPERTY(qint64 lostEvents READ lostEvents NOTIFY lostEventsChanged)

public:
    // Newest rate samples kept, five minutes of ticks.
    static constexpr std::size_t rateHistoryLimit = 300;
    // The passive name map is emptied rather than grown beyond this.
    static constexpr std::size_t dnsNamesLimit = 50'000;
    // Smoothed bytes a second below which a destination has no live rate.
    static constexpr double liveRateFloor = 50;
    // Weight of the newest second in a live rate; the previous rate weighs the rest.
    static constexpr double liveRateWeight = 0.4;
    // Apps whose team identifier is this are synthetic load, not real traffic.
    static constexpr std::string_view syntheticTeam = "STRESS";

    using AppMinute = sentora::AppMinute;
    using HostMinute = sentora::HostMinute;
    // The finished minute's start and its counters.
    using MinuteHandler = std::function<void(tolva::Date, const AppMinute&)>;
    using HostMinuteHandler = std::function<void(tolva::Date, const HostMinute&)>;
    using Rows = HostLists::Rows;

    // What the store works with; each outlives it.
    struct Context {
        const tolva::GeoResolver& geo;
        const tolva::Categorizer& categorizer;
        Scheduler& scheduler;
        MenuTracking& menuTracking;  // holds reverse-look-up answers while a menu is open
    };

    enum Role {
        keyRole = Qt::UserRole + 1,
        appKeyRole,
        titleRole,
        hostRole,
        resolvedHostRole,
        ipRole,
        portRole,
        bytesInRole,
        bytesOutRole,
        lastSeenRole,
        openFlowsRole,
        verdictRole,
        blockedCountRole,
        categoryRole,
        countryRole,
        companyRole,
    };

    ConnectionStore(Context context, std::unique_ptr<ReverseDNS::Resolver> reverseResolver, QObject* parent = nullptr);
    ~ConnectionStore() override;

    // ---- Intake ----
    // One flushed batch, in arrival order. Virtual so that the model's tests can watch it.
    virtual void ingest(std::span<const tolva::FlowEvent> events);
    // The Activity page's clear: no destinations and no events, while statistics, rates and
    // what each open flow has already counted stay.
    void resetCounters();

    // ---- The host table ----
    // In row order; valid until the table next changes.
    const std::vector<HostSummary>& hosts() const { return rows_; }
    const HostSummary* host(const HostKey& key) const;
    std::optional<HostSummary> hostSummary(const HostKey& key) const;
    // Grows by one with every change of the table.
    std::uint64_t hostsRevision() const { return revision_; }
    int count() const { return static_cast<int>(rows_.size()); }
    // Address text → the last host name seen for it.
    const DNSNames& dnsNames() const { return dnsNames_; }
    const EventRing& recent() const { return recent_; }
    std::vector<tolva::FlowEvent> recentEvents() const { return recent_.inArrivalOrder(); }
    qint64 totalEvents() const { return totalEvents_; }
    // Connections let through (opened events) and connections blocked, since start or reset:
    // what Home's "today" counts, for this run.
    qint64 totalConnections() const { return totalConnections_; }
    qint64 totalBlocked() const { return totalBlocked_; }
    // The unfinished minute: its start, and the connections and blocks counted in it so far
    // (not stored yet; the minute's end hands them on).
    tolva::DailyStats::Sample currentMinute() const;
    // Flow events that never reached the store, since it was made: they gave way on the way
    // here (the filter's buffer, the link, the model's intake), and were counted there.
    qint64 lostEvents() const { return lostEvents_; }
    void countLost(std::uint64_t events);
    std::optional<tolva::Date> lastEventAt() const { return lastEventAt_; }

    // ---- Per-second tick ----
    virtual void tickSecond(tolva::Date now);
    // Moves the rates gathered while not publishing into the published history.
    virtual void flushPendingRates();
    bool publishLive() const { return publishLive_; }
    void setPublishLive(bool live) { publishLive_ = live; }
    const std::optional<RateSample>& currentRate() const { return currentRate_; }
    // Oldest first.
    const std::vector<RateSample>& rates() const { return rates_; }
    const std::vector<RateSample>& pendingRates() const { return pendingRates_; }
    using AppStatsTable = std::unordered_map<std::string, AppStats, tolva::TransparentStringHash, std::equal_to<>>;
    const AppStatsTable& appStats() const { return appStats_; }
    const std::map<std::string, tolva::UploadSurge>& uploadSurges() const { return uploadSurges_; }
    // Every destination seen lately, with its row and what it did.
    const Destinations& destinations() const { return destinations_; }
    // Smoothed bytes a second, in and out, while at `liveRateFloor` or more.
    std::optional<LiveRate> liveRate(const HostKey& key) const;
    // The last minute, while it was not quiet.
    const Heartbeat* heartbeat(const HostKey& key) const;
    tolva::Date minuteStart() const { return minuteStart_; }

    MinuteHandler onMinute;
    HostMinuteHandler onMinuteHosts;

    // ---- Locations, companies, reverse names ----
    bool reverseLookupsEnabled() const { return reverseLookupsEnabled_; }
    void setReverseLookupsEnabled(bool enabled) { reverseLookupsEnabled_ = enabled; }
    // Where a destination is: its address placed by the resolver, refined by its names.
    std::optional<tolva::GeoResult> locate(const HostSummary& summary) const;
    // A reverse name for `address`: every destination there is located again.
    void applyServerName(const std::string& name, const std::string& address);
    // Locates every destination again, after the location databases changed.
    virtual void refreshGeo();
    // Places every destination at its raw location again, after home moved.
    virtual void relocate();
    const std::unordered_map<std::string, std::string>& serverNames() const { return serverNames_; }
    const std::unordered_set<std::string>& askedServerName() const { return askedServerName_; }
    // Distinct locations held for the rows: what the store keeps besides them.
    std::size_t sharedLocations() const { return locations_.size(); }
    const tolva::GeoResolver& geo() const { return context_.geo; }
    const tolva::Categorizer& categorizer() const { return context_.categorizer; }

    // ---- Derived lists ----
    // Computed once per change of the table.
    const std::vector<HostLists::AppSummary>& apps() const;
    const HostLists::HostTotals& totals() const;
    const Rows& suggestions() const;
    // Computed at each read: they follow the selection too.
    Rows filteredHosts() const;
    Rows countryHosts() const;
    // The app's destinations (the busiest app's without one), for experts; none without apps.
    std::optional<tolva::CaptureExport> captureExport(std::string_view originLabel,
                                                      const std::optional<std::string>& appKey, double originLat,
                                                      double originLon) const;
    // Removes synthetic destinations and events.
    void clearStress();
    // The destination no longer waits for a rule, because one was just made for it; nothing
    // when the store no longer has it.
    void settle(const HostKey& key);

    // ---- Selection set by the pages ----
    const std::optional<std::string>& selectedApp() const { return selectedApp_; }
    void setSelectedApp(std::optional<std::string> app);
    const std::optional<HostKey>& selectedHost() const { return selectedHost_; }
    void setSelectedHost(std::optional<HostKey> host);
    const std::set<tolva::Category>& hiddenCategories() const { return hiddenCategories_; }
    void setHiddenCategories(std::set<tolva::Category> hidden);
    const std::optional<std::string>& selectedCountry() const { return selectedCountry_; }
    void setSelectedCountry(std::optional<std::string> country);

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void hostsChanged();
    void recentChanged();
    void dnsNamesChanged();
    void totalEventsChanged();
    void totalConnectionsChanged();
    void totalBlockedChanged();
    void lostEventsChanged();
    // A minute ended, and its counters went to the minute handlers.
    void minuteEnded();
    // The one-second tick ran: views that show live counts take them now, all in one frame.
    void secondTicked();
    void lastEventAtChanged();
    void ratesChanged();
    void currentRateChanged();
    void appStatsChanged();
    void uploadSurgesChanged();
    void selectedAppChanged();
    void selectedHostChanged();
    void hiddenCategoriesChanged();
    void selectedCountryChanged();
    // The inputs of `filteredHosts()` and `countryHosts()` changed.
    void filteredHostsChanged();
    void countryHostsChanged();

private:
    class Batch;
    template <class T>
    struct Cached {
        std::uint64_t revision = 0;
        std::optional<T> value;
    };

    void requestReverseLookup(const HostSummary& summary);
    // Runs `change` on every summary it picks, then tells views of the rows it changed.
    void changeRows(const std::function<bool(HostSummary&)>& change);
    // Stamps the rows with the revision the write makes (`hostsWritten` follows) and tells views.
    void rowsChanged(std::vector<std::size_t> rows);
    // The entry for `key`, made when there is none; `last` is where the event's flow was counted
    // before, which spares the search while it is still valid and the same destination.
    Destinations::value_type& destinationFor(const HostKeyView& key, const DestinationLink& last);
    // The one copy of `appKey` that the store's keys share.
    SharedText sharedAppKey(std::string_view appKey);
    // The one copy of `app` that the store's rows share.
    Shared<tolva::AppIdentity> sharedApp(const tolva::AppIdentity& app);
    // The one copy of a location that the store's rows placed there share.
    SharedOptional<tolva::GeoResult> sharedLocation(const std::optional<tolva::GeoResult>& location);
    // Notes the address's name, which the event carries, for `destination`; true when the table
    // of names by address changed.
    bool rememberName(const tolva::FlowEvent& event, Destination& destination, std::string& storage);
    void removeRows(const std::function<bool(const HostSummary&)>& remove);
    void hostsWritten();
    void setTotalEvents(std::int64_t total);
    void setTotalConnections(std::int64_t total);
    void setTotalBlocked(std::int64_t total);
    void tickApps();
    void tickDestinations();
    void tickMinute(tolva::Date now);

    Context context_;

    // The host table, in row order; each key's row and counters are in `destinations_`.
    std::vector<HostSummary> rows_;
    Destinations destinations_;
    // Each app's key once, for every destination key and row of that app to share.
    SharingTable<SharedText, tolva::TransparentStringHash> appKeys_;
    // Each app's identity once, for its rows to share.
    SharingTable<Shared<tolva::AppIdentity>, SharedHash<tolva::AppIdentity>> apps_;
    // Each distinct location once, for the rows placed there to share.
    SharingTable<SharedOptional<tolva::GeoResult>, SharedOptionalHash<tolva::GeoResult>> locations_;
    std::uint64_t destinationsDropped_ = 0;
    std::uint64_t revision_ = 0;
    mutable Cached<std::vector<HostLists::AppSummary>> appsCache_;
    mutable Cached<HostLists::HostTotals> totalsCache_;
    mutable Cached<Rows> suggestionsCache_;

    EventRing recent_;
    DNSNames dnsNames_;
    std::uint64_t dnsNamesClearings_ = 0;
    FlowBaselines flows_;
    std::int64_t totalEvents_ = 0;
    std::int64_t totalConnections_ = 0;
    std::int64_t totalBlocked_ = 0;
    std::int64_t lostEvents_ = 0;
    std::optional<tolva::Date> lastEventAt_;

    // Counted by intake, consumed by the tick.
    std::uint64_t secondIn_ = 0;
    std::uint64_t secondOut_ = 0;
    std::unordered_map<std::string, AppCounters, tolva::TransparentStringHash, std::equal_to<>> appCounters_;
    std::map<std::string, std::uint64_t> secondOutByCountry_;
    tolva::Date minuteStart_;

    // Made by the tick.
    AppStatsTable appStats_;
    std::optional<RateSample> currentRate_;
    std::vector<RateSample> rates_;
    std::vector<RateSample> pendingRates_;
    bool publishLive_ = true;
    tolva::UploadSurgeDetector surgeDetector_;
    std::map<std::string, tolva::UploadSurge> uploadSurges_;

    // Enrichment.
    bool reverseLookupsEnabled_ = false;
    ReverseDNS reverseDNS_;
    std::unordered_map<std::string, std::string> serverNames_;
    std::unordered_set<std::string> askedServerName_;

    std::optional<std::string> selectedApp_;
    std::optional<HostKey> selectedHost_;
    std::set<tolva::Category> hiddenCategories_;
    std::optional<std::string> selectedCountry_;
};

}  // namespace sentora
