// Intake: each flushed batch of flow events folded into the host table and the counters.

#include <algorithm>

#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "hosts/Categorizer.h"
#include "hosts/HostInput.h"
#include "naming/ConnectionFilter.h"
#include "naming/HostKeying.h"
#include "naming/PassiveDNSPolicy.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

using Kind = tolva::FlowEvent::Kind;

// Content networks whose addresses, met without a name, are nearly always media and downloads.
constexpr std::string_view contentNetworks[] = {"Akamai", "Fastly", "Cloudflare", "Amazon"};

bool isContentNetwork(const std::optional<tolva::Brand>& brand) {
    return brand && std::ranges::find(contentNetworks, brand->name) != std::end(contentNetworks);
}

// The table's entry for `key`, made when there is none; the key is copied only then.
template <class Table>
auto& entryFor(Table& table, std::string_view key) {
    auto found = table.find(key);
    if (found == table.end()) found = table.emplace(std::string(key), typename Table::mapped_type{}).first;
    return found->second;
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

HostSummary newSummary(const tolva::FlowEvent& event, HostKey key, Shared<tolva::AppIdentity> app, bool lookupRow,
                       const tolva::Categorizer& categorizer) {
    HostSummary summary;
    summary.key = std::move(key);
    summary.app = std::move(app);
    if (!lookupRow) {
        summary.host = event.remoteHost;
        summary.resolvedHost = event.resolvedHost;
    }
    summary.ip = event.remoteIP;
    summary.port = event.remotePort;
    summary.proto = event.proto;
    summary.firstSeen = summary.lastSeen = event.timestamp;
    summary.category = categorizer.category(view(event.host()), event.remoteIP, event.proto, event.remotePort);
    return summary;
}

// A name asked through a resolver goes to the front of its row's list, once.
void rememberLookup(HostSummary& summary, const tolva::FlowEvent& event) {
    const std::optional<std::string>* asked = &event.remoteHost;
    if (!*asked) asked = &event.resolvedHost;
    if (!*asked && event.inspection) asked = &event.inspection->dnsQuery;
    if (!*asked) return;
    auto& lookups = summary.lookups ? *summary.lookups : summary.lookups.emplace();
    if (std::ranges::find(lookups, **asked) != lookups.end()) return;
    lookups.insert(lookups.begin(), **asked);
    if (lookups.size() > HostSummary::lookupsLimit) lookups.pop_back();
}

// The names the event brings to its row; true when the name the row goes by changed.
bool takeNames(HostSummary& summary, const tolva::FlowEvent& event, bool lookupRow) {
    bool renamed = false;
    if (lookupRow) {
        rememberLookup(summary, event);
    } else if (!summary.resolvedHost && event.resolvedHost) {
        summary.resolvedHost = event.resolvedHost;
        renamed = true;
    }
    if (event.inspection) {
        auto& digest = summary.inspection ? *summary.inspection : summary.inspection.emplace();
        digest.add(*event.inspection);
        if (digest.isEmpty()) summary.inspection.reset();
        if (!lookupRow) {
            if (auto serverName = event.inspection->hostName(summary.name())) {
                summary.resolvedHost = std::move(serverName);
                renamed = true;
            }
        }
    }
    return renamed;
}

// The kind of traffic of a row not known yet, from its names and address; an unnamed address of
// a content network is media and downloads.
tolva::Category categoryOf(const HostSummary& summary, const tolva::Categorizer& categorizer) {
    const auto category = categorizer.category(view(summary.name()), summary.ip, summary.proto, summary.port);
    if (category == tolva::Category::unknown && !summary.host && isContentNetwork(summary.brand) &&
        (!summary.resolvedHost || summary.brand->name == "Akamai" || summary.brand->name == "Fastly")) {
        return tolva::Category::content;
    }
    return category;
}

// What happened: when, with which verdict, and for a decision whether a rule matched it.
void noteOutcome(HostSummary& summary, const tolva::FlowEvent& event) {
    summary.lastSeen = std::max(summary.lastSeen, event.timestamp);
    if (event.verdict) summary.verdict = event.verdict;
    if (event.kind == Kind::opened || event.kind == Kind::blocked) {
        summary.unmatched = event.verdict && !event.matchedRuleID && !event.app.isPlatformBinary &&
                            event.direction == tolva::Direction::outbound;
        summary.lastDirection = event.direction;
        summary.lastRuleID = event.matchedRuleID;
    }
}

// What an event's flow says: the bytes it moved since its last report, when it opened (known at
// its close), and where its events were counted.
struct FlowStep {
    DestinationLink* link = nullptr;  // an open flow's, pointed at this event's destination
    DestinationLink closedLink;       // a closed flow's last one
    ByteCounts grown;
    std::optional<tolva::Date> openedAt;

    const DestinationLink& last() const { return link ? *link : closedLink; }
};

FlowStep followFlow(FlowBaselines& flows, const tolva::FlowEvent& event) {
    FlowStep step;
    switch (event.kind) {
        case Kind::opened: step.link = &flows.opened(event.id, event.timestamp); break;
        case Kind::stats: {
            const auto reported = flows.report(event.id, {event.bytesIn, event.bytesOut});
            step.grown = reported.growth;
            step.link = &reported.destination;
            break;
        }
        case Kind::closed: {
            const auto closed = flows.close(event.id, {event.bytesIn, event.bytesOut});
            step.grown = closed.growth;
            step.openedAt = closed.openedAt;
            step.closedLink = closed.destination;
            break;
        }
        case Kind::blocked:
        case Kind::inspected: break;
    }
    return step;
}

}  // namespace

// One batch of events on its way into the table: the rows it adds join the table once it is
// done, and the views hear once of everything it changed.
class ConnectionStore::Batch {
public:
    Batch(ConnectionStore& store, std::size_t events)
        : store_(store),
          existing_(store.rows_.size()),
          connectionsBefore_(store.totalConnections_),
          blockedBefore_(store.totalBlocked_) {
        changed_.reserve(events);
    }

    void add(const tolva::FlowEvent& event);
    void publish();

private:
    HostSummary& summaryFor(Destinations::value_type& entry, const tolva::FlowEvent& event, bool lookupRow);
    void place(HostSummary& summary, bool isNew, bool renamed);
    void count(HostSummary& summary, HostActivity& activity, const std::string& app, const tolva::FlowEvent& event,
               const FlowStep& flow);
    void countBytes(HostSummary& summary, HostActivity& activity, AppCounters& appCounters, AppStats& stats,
                    const tolva::FlowEvent& event, const FlowStep& flow);

    ConnectionStore& store_;
    const std::size_t existing_;
    std::vector<HostSummary> added_;  // joined to the table once the batch is done
    std::vector<std::size_t> changed_;
    const std::int64_t connectionsBefore_;
    const std::int64_t blockedBefore_;
    bool namesChanged_ = false;
    bool statsChanged_ = false;
    tolva::AppIdentity::KeyBuffer appKeyBuffer_;
    std::string hostStorage_;
};

void ConnectionStore::ingest(std::span<const tolva::FlowEvent> events) {
    if (events.empty()) return;
    Batch batch(*this, events.size());
    for (const auto& event : events) batch.add(event);
    batch.publish();
}

void ConnectionStore::Batch::add(const tolva::FlowEvent& event) {
    store_.recent_.append(event);
    ++store_.totalEvents_;

    // The flow first: it knows where its last event was counted, which spares most events the
    // search for their destination.
    const FlowStep flow = followFlow(store_.flows_, event);
    const bool lookupRow = tolva::ConnectionFilter::isDNSPort(event.remotePort);
    const HostKeyView keyView{event.app.appKey(appKeyBuffer_), tolva::HostKeying::key(event, hostStorage_)};
    auto& entry = store_.destinationFor(keyView, flow.last());
    if (flow.link) *flow.link = {&entry, store_.destinationsDropped_};
    auto& destination = entry.second;
    namesChanged_ = store_.rememberName(event, destination, hostStorage_) || namesChanged_;
    const bool isNew = destination.row == Destination::noRow;
    HostSummary& summary = summaryFor(entry, event, lookupRow);

    const bool renamed = takeNames(summary, event, lookupRow);
    place(summary, isNew, renamed);
    noteOutcome(summary, event);
    if (event.kind != Kind::inspected) count(summary, destination.activity, entry.first.appKey, event, flow);
}

HostSummary& ConnectionStore::Batch::summaryFor(Destinations::value_type& entry, const tolva::FlowEvent& event,
                                                bool lookupRow) {
    auto& destination = entry.second;
    if (destination.row == Destination::noRow) {
        destination.row = existing_ + added_.size();
        return added_.emplace_back(
            newSummary(event, entry.first, store_.sharedApp(event.app), lookupRow, store_.context_.categorizer));
    }
    if (destination.row < existing_) {
        changed_.push_back(destination.row);
        return store_.rows_[destination.row];
    }
    return added_[destination.row - existing_];
}

// Where it is, and whose it is. The company follows the names and the location, so it changes
// only with them; so does the kind of traffic.
void ConnectionStore::Batch::place(HostSummary& summary, bool isNew, bool renamed) {
    bool rethink = isNew || renamed;
    if (isNew || !summary.geo || renamed) {
        summary.geo = store_.sharedLocation(store_.locate(summary));
        summary.refreshBrand();
        store_.requestReverseLookup(summary);
        rethink = rethink || summary.geo;
    }
    if (rethink && summary.category == tolva::Category::unknown) {
        summary.category = categoryOf(summary, store_.context_.categorizer);
    }
}

// Every kind but an inspection counts for the app and the destination, in this minute too.
void ConnectionStore::Batch::count(HostSummary& summary, HostActivity& activity, const std::string& app,
                                   const tolva::FlowEvent& event, const FlowStep& flow) {
    auto& stats = entryFor(store_.appStats_, app);
    auto& appCounters = entryFor(store_.appCounters_, app);
    appCounters.countedThisMinute = true;
    activity.countedThisMinute = true;
    statsChanged_ = true;
    switch (event.kind) {
        case Kind::opened: {
            summary.openFlows += 1;
            summary.openedCount += 1;
            ++store_.totalConnections_;
            stats.flows += 1;
            appCounters.minute.flows += 1;
            activity.minute.flows += 1;
            break;
        }
        case Kind::blocked: {
            summary.blockedCount += 1;
            summary.verdict = tolva::Action::deny;
            activity.secondBlocked += 1;
            ++store_.totalBlocked_;
            stats.blocked += 1;
            appCounters.minute.blocked += 1;
            activity.minute.blocked += 1;
            break;
        }
        case Kind::stats:
        case Kind::closed: countBytes(summary, activity, appCounters, stats, event, flow); break;
        case Kind::inspected: break;
    }
}

// A flow's report: the bytes it grew by count everywhere bytes are counted; a close also ends
// the flow's time.
void ConnectionStore::Batch::countBytes(HostSummary& summary, HostActivity& activity, AppCounters& appCounters,
                                        AppStats& stats, const tolva::FlowEvent& event, const FlowStep& flow) {
    const ByteCounts& grown = flow.grown;
    summary.bytesIn += grown.in;
    summary.bytesOut += grown.out;
    if (grown.out > 0 && summary.geo && summary.geo->country) {
        store_.secondOutByCountry_[*summary.geo->country] += grown.out;
    }
    activity.second += grown;
    store_.secondIn_ += grown.in;
    store_.secondOut_ += grown.out;
    appCounters.second += grown;
    appCounters.countedThisSecond = true;
    stats.bytesIn += grown.in;
    stats.bytesOut += grown.out;
    appCounters.minute.addBytes(grown);
    activity.minute.addBytes(grown);
    if (event.kind != Kind::closed) return;
    summary.openFlows = std::max<std::int64_t>(summary.openFlows - 1, 0);
    if (flow.openedAt) {
        const double duration = std::max(event.timestamp.secondsSince(*flow.openedAt), 0.0);
        stats.closedFlows += 1;
        stats.totalDuration += duration;
        stats.longest = std::max(stats.longest, duration);
    }
}

void ConnectionStore::Batch::publish() {
    store_.rowsChanged(std::move(changed_));
    if (!added_.empty()) {
        for (HostSummary& summary : added_) summary.revision = store_.revision_ + 1;
        auto& rows = store_.rows_;
        // Grown by a quarter rather than doubled: with tens of thousands of rows, doubling would
        // leave megabytes of room that may never be used.
        if (const auto needed = rows.size() + added_.size(); needed > rows.capacity()) {
            rows.reserve(std::max(needed, rows.size() + rows.size() / 4));
        }
        store_.beginInsertRows({}, static_cast<int>(existing_), static_cast<int>(existing_ + added_.size() - 1));
        rows.insert(rows.end(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
        store_.endInsertRows();
    }
    store_.hostsWritten();
    Q_EMIT store_.recentChanged();
    Q_EMIT store_.totalEventsChanged();
    if (store_.totalConnections_ != connectionsBefore_) Q_EMIT store_.totalConnectionsChanged();
    if (store_.totalBlocked_ != blockedBefore_) Q_EMIT store_.totalBlockedChanged();
    if (namesChanged_) {
        if (store_.dnsNames_.size() > dnsNamesLimit) {
            store_.dnsNames_.clear();
            ++store_.dnsNamesClearings_;
        }
        Q_EMIT store_.dnsNamesChanged();
    }
    if (statsChanged_) Q_EMIT store_.appStatsChanged();
    const auto now = store_.context_.scheduler.now();
    if (store_.lastEventAt_ != now) {
        store_.lastEventAt_ = now;
        Q_EMIT store_.lastEventAtChanged();
    }
}

Destinations::value_type& ConnectionStore::destinationFor(const HostKeyView& key, const DestinationLink& last) {
    if (last.entry && last.dropsWhenMade == destinationsDropped_ && HostKeyEqual{}(last.entry->first, key)) {
        return *last.entry;
    }
    auto found = destinations_.find(key);
    if (found == destinations_.end()) {
        found = destinations_.emplace(HostKey{sharedAppKey(key.appKey), std::string(key.remote)}, Destination{}).first;
    }
    return *found;
}

SharedText ConnectionStore::sharedAppKey(std::string_view appKey) { return appKeys_.share(appKey); }

Shared<tolva::AppIdentity> ConnectionStore::sharedApp(const tolva::AppIdentity& app) { return apps_.share(app); }

SharedOptional<tolva::GeoResult> ConnectionStore::sharedLocation(const std::optional<tolva::GeoResult>& location) {
    return location ? locations_.share(*location) : std::nullopt;
}

bool ConnectionStore::rememberName(const tolva::FlowEvent& event, Destination& destination, std::string& storage) {
    const auto& name = event.host();
    if (!name || !tolva::PassiveDNSPolicy::shouldKeep(*name, event.remotePort)) return false;
    const auto normalized = tolva::HostInput::normalizedHost(*name, storage);
    // Entries stay where they are until the table is cleared.
    const auto* named = destination.namedInClearing == dnsNamesClearings_ ? destination.named : nullptr;
    if (named && named->first == event.remoteIP && named->second == normalized) return false;
    auto [entry, isNew] = dnsNames_.try_emplace(event.remoteIP);
    destination.named = &*entry;
    destination.namedInClearing = dnsNamesClearings_;
    if (!isNew && entry->second == normalized) return false;
    entry->second = normalized;
    return true;
}

}  // namespace sentora
