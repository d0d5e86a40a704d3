// The store's table and how views see it: rows, selection, the clear, and the derived lists.

#include "connections/ConnectionStore.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "flow/FlowEvent.h"
#include "foundation/RawValue.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "kit/QtText.h"
#include "scheduling/Scheduler.h"
#include "traffic/CaptureExport.h"

namespace sentora {
namespace {

// More separate runs of changed rows than this are told as one range.
constexpr std::size_t maxChangedRuns = 16;

QString text(const std::optional<std::string>& value) { return value ? text(*value) : QString(); }

bool isSynthetic(const tolva::AppIdentity& app) { return app.teamID == ConnectionStore::syntheticTeam; }

// Rounds down to the whole minute: 125.5 seconds becomes 120.
tolva::Date minuteOf(tolva::Date date) { return tolva::Date{std::floor(date.secondsSince1970 / 60) * 60}; }

}  // namespace

ConnectionStore::ConnectionStore(Context context, std::unique_ptr<ReverseDNS::Resolver> reverseResolver,
                                 QObject* parent)
    : QAbstractListModel(parent),
      context_(context),
      minuteStart_(minuteOf(context.scheduler.now())),
      reverseDNS_(std::move(reverseResolver), context.scheduler) {
    // What the two filtered lists read.
    connect(this, &ConnectionStore::hostsChanged, this, &ConnectionStore::filteredHostsChanged);
    connect(this, &ConnectionStore::selectedAppChanged, this, &ConnectionStore::filteredHostsChanged);
    connect(this, &ConnectionStore::hiddenCategoriesChanged, this, &ConnectionStore::filteredHostsChanged);
    // The country list is cut from the filtered list, so these signals are chained: a change of
    // hosts, app or categories reaches both lists, while a new country signals the country list
    // alone.
    connect(this, &ConnectionStore::filteredHostsChanged, this, &ConnectionStore::countryHostsChanged);
    connect(this, &ConnectionStore::selectedCountryChanged, this, &ConnectionStore::countryHostsChanged);
}

ConnectionStore::~ConnectionStore() = default;

// ---- The host table ----

const HostSummary* ConnectionStore::host(const HostKey& key) const {
    // An entry can outlast its row, as after `resetCounters`, so a found key may still have
    // nothing to return. The pointer goes into `rows_` and must not be kept across a change of the
    // table.
    const auto found = destinations_.find(key);
    return found == destinations_.end() || found->second.row == Destination::noRow ? nullptr
                                                                                   : &rows_[found->second.row];
}

std::optional<HostSummary> ConnectionStore::hostSummary(const HostKey& key) const {
    const auto* found = host(key);
    return found ? std::optional(*found) : std::nullopt;
}

void ConnectionStore::resetCounters() {
    // Without rows the range would run from 0 to -1, which Qt doesn't accept.
    if (!rows_.empty()) {
        beginRemoveRows({}, 0, count() - 1);
        rows_.clear();
        // The entries themselves stay and lose only their row number. That happens before
        // `endRemoveRows` signals, so a view that calls `host` from there gets null instead of a
        // place in an empty vector.
        for (auto& [key, destination] : destinations_) destination.row = Destination::noRow;
        endRemoveRows();
    }
    hostsWritten();
    recent_.clear();
    Q_EMIT recentChanged();
    // The flows' baselines stay: an open flow's next report must count only what it moved since
    // its last one, or the clear would count its whole total again into rates and statistics.
    setTotalEvents(0);
    setTotalConnections(0);
    setTotalBlocked(0);
    setSelectedHost(std::nullopt);
}

// `change` edits a summary in place and returns whether it did. The revision grows and
// `hostsChanged` is sent even if no row was changed.
void ConnectionStore::changeRows(const std::function<bool(HostSummary&)>& change) {
    std::vector<std::size_t> changed;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (change(rows_[row])) changed.push_back(row);
    }
    rowsChanged(std::move(changed));
    hostsWritten();
}

// Takes row numbers in any order, with duplicates: 7, 3, 4, 4 become the runs 3 to 4 and 7 to 7,
// and so two signals. Call it before `hostsWritten`, since the stamp counts on the revision
// growing by one afterwards.
void ConnectionStore::rowsChanged(std::vector<std::size_t> rows) {
    if (rows.empty()) return;
    for (const auto row : rows) rows_[row].revision = revision_ + 1;  // the revision this write makes
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const auto row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row) {
            runs.back().second = row;
        } else {
            runs.emplace_back(row, row);
        }
    }
    // From 17 runs on, one range goes from the first changed row to the last. It takes in
    // unchanged rows too, which costs views some extra reading but misses no change.
    if (runs.size() > maxChangedRuns) runs = {{runs.front().first, runs.back().second}};
    for (const auto& [first, last] : runs) {
        Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
    }
}

void ConnectionStore::removeRows(const std::function<bool(const HostSummary&)>& remove) {
    // From the end, so the rows still to be looked at keep their numbers.
    std::size_t row = rows_.size();
    // `row` counts the rows still to be looked at. With rows 0 to 5 and 2, 3 and 5 to go, row 5 is
    // removed first, then 2 to 3 as one range. A row just below a removed run is tested twice, so
    // `remove` must give the same answer each time and change nothing.
    while (row > 0) {
        if (!remove(rows_[row - 1])) {
            --row;
            continue;
        }
        const std::size_t last = row - 1;
        std::size_t first = last;
        while (first > 0 && remove(rows_[first - 1])) --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                    rows_.begin() + static_cast<std::ptrdiff_t>(last + 1));
        endRemoveRows();
        row = first;
    }
    // Row numbers are rebuilt in two passes: entries whose rows are gone end with `noRow`, and the
    // remaining rows get their new positions. Raising the revision is left to the caller.
    for (auto& [key, destination] : destinations_) destination.row = Destination::noRow;
    for (std::size_t i = 0; i < rows_.size(); ++i) destinations_[rows_[i].key].row = i;
}

void ConnectionStore::hostsWritten() {
    // Raised before the signal, so a slot that reads `apps()` or `totals()` gets a list made from
    // the new rows and not the cached one.
    ++revision_;
    Q_EMIT hostsChanged();
}

void ConnectionStore::setTotalEvents(std::int64_t total) {
    if (total == totalEvents_) return;
    totalEvents_ = total;
    Q_EMIT totalEventsChanged();
}

void ConnectionStore::setTotalConnections(std::int64_t total) {
    if (total == totalConnections_) return;
    totalConnections_ = total;
    Q_EMIT totalConnectionsChanged();
}

void ConnectionStore::countLost(std::uint64_t events) {
    if (events == 0) return;
    // `events` is the number newly lost, not a running total, so the same loss must not be passed
    // in twice.
    lostEvents_ += static_cast<std::int64_t>(events);
    Q_EMIT lostEventsChanged();
}

// The minute is counted per app and added up at each call: apps with 3 and 4 flows give 7. Nothing
// is reset here.
tolva::DailyStats::Sample ConnectionStore::currentMinute() const {
    tolva::DailyStats::Sample minute{.bucket = minuteStart_};
    for (const auto& [app, counters] : appCounters_) {
        minute.flows += counters.minute.flows;
        minute.blocked += counters.minute.blocked;
    }
    return minute;
}

void ConnectionStore::setTotalBlocked(std::int64_t total) {
    if (total == totalBlocked_) return;
    totalBlocked_ = total;
    Q_EMIT totalBlockedChanged();
}

// ---- Selection ----

void ConnectionStore::setSelectedApp(std::optional<std::string> app) {
    // Setting the value it already has sends no signal, so a page that writes back what it has
    // just read starts no loop. The other selection setters do the same.
    if (app == selectedApp_) return;
    selectedApp_ = std::move(app);
    Q_EMIT selectedAppChanged();
}

void ConnectionStore::setSelectedHost(std::optional<HostKey> host) {
    if (host == selectedHost_) return;
    selectedHost_ = std::move(host);
    Q_EMIT selectedHostChanged();
}

void ConnectionStore::setHiddenCategories(std::set<tolva::Category> hidden) {
    if (hidden == hiddenCategories_) return;
    hiddenCategories_ = std::move(hidden);
    Q_EMIT hiddenCategoriesChanged();
}

void ConnectionStore::setSelectedCountry(std::optional<std::string> country) {
    if (country == selectedCountry_) return;
    selectedCountry_ = std::move(country);
    Q_EMIT selectedCountryChanged();
}

// ---- Derived lists ----

const std::vector<HostLists::AppSummary>& ConnectionStore::apps() const {
    // Testing the revision alone is not enough: a new cache and a new store both stand at revision
    // 0, and the first read would then use an empty `value`. The same holds for the two caches
    // below.
    if (!appsCache_.value || appsCache_.revision != revision_) appsCache_ = {revision_, HostLists::apps(rows_)};
    return *appsCache_.value;
}

const HostLists::HostTotals& ConnectionStore::totals() const {
    if (!totalsCache_.value || totalsCache_.revision != revision_) totalsCache_ = {revision_, HostLists::totals(rows_)};
    return *totalsCache_.value;
}

const ConnectionStore::Rows& ConnectionStore::suggestions() const {
    if (!suggestionsCache_.value || suggestionsCache_.revision != revision_) {
        suggestionsCache_ = {revision_, HostLists::suggestions(rows_)};
    }
    return *suggestionsCache_.value;
}

ConnectionStore::Rows ConnectionStore::filteredHosts() const {
    return HostLists::filtered(rows_, selectedApp_, hiddenCategories_);
}

ConnectionStore::Rows ConnectionStore::countryHosts() const {
    return HostLists::inCountry(filteredHosts(), selectedCountry_);
}

std::optional<tolva::CaptureExport> ConnectionStore::captureExport(std::string_view originLabel,
                                                                   const std::optional<std::string>& appKey,
                                                                   double originLat, double originLon) const {
    // A given key is taken as it is, with no check that the app has a row. Without one, the first
    // of `apps()` is used, and an empty table ends the export.
    std::string app;
    if (appKey) {
        app = *appKey;
    } else if (!apps().empty()) {
        app = apps().front().key;
    } else {
        return std::nullopt;
    }
    // The export draws on the latest events still held, not on the rows, so `resetCounters`
    // empties its source as well.
    const auto events = recentEvents();
    return tolva::CaptureExport::build(events, app, originLabel, context_.geo, originLat, originLon,
                                       context_.categorizer);
}

void ConnectionStore::clearStress() {
    removeRows([](const HostSummary& summary) { return isSynthetic(summary.app); });
    hostsWritten();
    // `keepOnly` keeps the events the test accepts, so the test is the reverse of the one that
    // picked the rows above.
    const auto dropped = recent_.keepOnly([](const tolva::FlowEvent& event) { return !isSynthetic(event.app); });
    Q_EMIT recentChanged();
    // Takes off the events just dropped, but stops at zero: a total of 5 with 8 dropped becomes 0.
    setTotalEvents(std::max<std::int64_t>(totalEvents_ - static_cast<std::int64_t>(dropped), 0));
}

// Returns early if there is no row or it isn't waiting, which leaves the revision alone and the
// cached lists valid. Otherwise the row is stamped first and the revision raised after it.
void ConnectionStore::settle(const HostKey& key) {
    const auto found = destinations_.find(key);
    if (found == destinations_.end() || found->second.row == Destination::noRow) return;
    auto& summary = rows_[found->second.row];
    if (!summary.unmatched) return;
    summary.unmatched = false;
    rowsChanged({found->second.row});
    hostsWritten();
}

// ---- QAbstractListModel ----

int ConnectionStore::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ConnectionStore::data(const QModelIndex& index, int role) const {
    // A view may still ask with an index from before rows were removed; it gets an empty variant
    // instead of a read past the end.
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const auto& summary = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        // Shares the title, so a plain Qt view that knows none of the roles here still shows a
        // name.
        case Qt::DisplayRole:
        case titleRole: return text(summary.title());
        case keyRole: return text(summary.key.appKey.str() + "|" + summary.key.remote);
        case appKeyRole: return text(summary.key.appKey.str());
        case hostRole: return text(summary.host);
        case resolvedHostRole: return text(summary.resolvedHost);
        case ipRole: return text(summary.ip);
        case portRole: return summary.port;
        // The type is named so that the variant holds one of Qt's own 64-bit types, whatever
        // integer type the field has.
        case bytesInRole: return QVariant::fromValue<qulonglong>(summary.bytesIn);
        case bytesOutRole: return QVariant::fromValue<qulonglong>(summary.bytesOut);
        case lastSeenRole:
            // Seconds become whole milliseconds, rounded to the nearest: 12.3456 gives 12,346. The
            // time is marked as UTC, so turning it into local time is up to the view.
            return QDateTime::fromMSecsSinceEpoch(std::llround(summary.lastSeen.secondsSince1970 * 1000), Qt::UTC);
        case openFlowsRole: return QVariant::fromValue<qlonglong>(summary.openFlows);
        // A destination without a verdict gives an empty text, which a delegate can tell from the
        // name of an action.
        case verdictRole: return summary.verdict ? text(std::string(tolva::rawValue(*summary.verdict))) : QString();
        case blockedCountRole: return QVariant::fromValue<qlonglong>(summary.blockedCount);
        case categoryRole: return text(std::string(tolva::rawValue(summary.category)));
        case countryRole: return text(summary.country());
        case companyRole: return text(summary.companyName());
        default: return {};
    }
}

// The names QML delegates read the values by. They replace Qt's default names, so there is no
// `display` here. A new role needs an entry in this table and a case in `data`.
QHash<int, QByteArray> ConnectionStore::roleNames() const {
    return {{keyRole, "key"},
            {appKeyRole, "appKey"},
            {titleRole, "title"},
            {hostRole, "host"},
            {resolvedHostRole, "resolvedHost"},
            {ipRole, "ip"},
            {portRole, "port"},
            {bytesInRole, "bytesIn"},
            {bytesOutRole, "bytesOut"},
            {lastSeenRole, "lastSeen"},
            {openFlowsRole, "openFlows"},
            {verdictRole, "verdict"},
            {blockedCountRole, "blockedCount"},
            {categoryRole, "category"},
            {countryRole, "country"},
            {companyRole, "company"}};
}

}  // namespace sentora
