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

HostSummary newSummary(const tolva::FlowEvent& event, HostKey key, bool lookupRow,
                       const tolva::Categorizer& categorizer) {
    HostSummary summary;
    summary.key = std::move(key);
    summary.app = event.app;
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
    auto& lookups = summary.lookups;
    if (std::ranges::find(lookups, **asked) != lookups.end()) return;
    lookups.insert(lookups.begin(), **asked);
    if (lookups.size() > HostSummary::lookupsLimit) lookups.pop_back();
}

}  // namespace

void ConnectionStore::ingest(std::span<const tolva::FlowEvent> events) {
    if (events.empty()) return;
    const std::size_t existing = rows_.size();
    std::vector<HostSummary> added;  // joined to the table once the batch is done
    std::vector<std::size_t> changed;
    changed.reserve(events.size());
    const auto blockedBefore = totalBlocked_;
    bool namesChanged = false;
    bool statsChanged = false;
    tolva::AppIdentity::KeyBuffer appKeyBuffer;
    std::string hostStorage;

    for (const auto& event : events) {
        recent_.append(event);
        ++totalEvents_;

        // The flow first: it knows where its last event was counted, which spares most events
        // the search for their destination.
        DestinationLink* link = nullptr;  // the flow's, pointed at this event's destination below
        DestinationLink closedLink;
        ByteCounts grown;
        std::optional<tolva::Date> openedAt;
        switch (event.kind) {
            case Kind::opened: link = &flows_.opened(event.id, event.timestamp); break;
            case Kind::stats: {
                const auto reported = flows_.report(event.id, {event.bytesIn, event.bytesOut});
                grown = reported.growth;
                link = &reported.destination;
                break;
            }
            case Kind::closed: {
                const auto closed = flows_.close(event.id, {event.bytesIn, event.bytesOut});
                grown = closed.growth;
                openedAt = closed.openedAt;
                closedLink = closed.destination;
                break;
            }
            case Kind::blocked:
            case Kind::inspected: break;
        }

        const bool lookupRow = tolva::ConnectionFilter::isDNSPort(event.remotePort);
        const HostKeyView keyView{event.app.appKey(appKeyBuffer), tolva::HostKeying::key(event, hostStorage)};
        auto& entry = destinationFor(keyView, link ? *link : closedLink);
        if (link) *link = {&entry, destinationsDropped_};
        const HostKey& key = entry.first;
        auto& destination = entry.second;
        namesChanged = rememberName(event, destination, hostStorage) || namesChanged;
        const bool isNew = destination.row == Destination::noRow;
        HostSummary* summary = nullptr;
        if (isNew) {
            destination.row = existing + added.size();
            summary = &added.emplace_back(newSummary(event, key, lookupRow, context_.categorizer));
        } else if (destination.row < existing) {
            summary = &rows_[destination.row];
            changed.push_back(destination.row);
        } else {
            summary = &added[destination.row - existing];
        }
        auto& activity = destination.activity;

        // Names.
        bool renamed = false;
        if (lookupRow) {
            rememberLookup(*summary, event);
        } else if (!summary->resolvedHost && event.resolvedHost) {
            summary->resolvedHost = event.resolvedHost;
            renamed = true;
        }
        if (event.inspection) {
            summary->inspection.add(*event.inspection);
            if (!lookupRow) {
                if (auto serverName = event.inspection->hostName(summary->name())) {
                    summary->resolvedHost = std::move(serverName);
                    renamed = true;
                }
            }
        }

        // Where it is, and whose it is. The company follows the names and the location, so it
        // changes only with them; so does the kind of traffic.
        bool rethink = isNew || renamed;
        if (isNew || !summary->geo || renamed) {
            summary->geo = locate(*summary);
            summary->refreshBrand();
            requestReverseLookup(*summary);
            rethink = rethink || summary->geo;
        }
        if (rethink && summary->category == tolva::Category::unknown) {
            summary->category =
                context_.categorizer.category(view(summary->name()), summary->ip, summary->proto, summary->port);
            if (summary->category == tolva::Category::unknown && !summary->host && isContentNetwork(summary->brand) &&
                (!summary->resolvedHost || summary->brand->name == "Akamai" || summary->brand->name == "Fastly")) {
                summary->category = tolva::Category::content;
            }
        }

        // What happened.
        summary->lastSeen = std::max(summary->lastSeen, event.timestamp);
        if (event.verdict) summary->verdict = event.verdict;
        if (event.kind == Kind::opened || event.kind == Kind::blocked) {
            summary->unmatched = event.verdict && !event.matchedRuleID && !event.app.isPlatformBinary &&
                                 event.direction == tolva::Direction::outbound;
            summary->lastDirection = event.direction;
            summary->lastRuleID = event.matchedRuleID;
        }

        if (event.kind == Kind::inspected) continue;
        // Every other kind counts for the app and the destination, in this minute too.
        const std::string& app = key.appKey;
        auto& stats = entryFor(appStats_, app);
        auto& appCounters = entryFor(appCounters_, app);
        appCounters.countedThisMinute = true;
        activity.countedThisMinute = true;
        statsChanged = true;
        switch (event.kind) {
            case Kind::opened: {
                summary->openFlows += 1;
                summary->openedCount += 1;
                stats.flows += 1;
                appCounters.minute.flows += 1;
                activity.minute.flows += 1;
                break;
            }
            case Kind::blocked: {
                summary->blockedCount += 1;
                summary->verdict = tolva::Action::deny;
                activity.secondBlocked += 1;
                ++totalBlocked_;
                stats.blocked += 1;
                appCounters.minute.blocked += 1;
                activity.minute.blocked += 1;
                break;
            }
            case Kind::stats:
            case Kind::closed: {
                summary->bytesIn += grown.in;
                summary->bytesOut += grown.out;
                if (grown.out > 0 && summary->geo && summary->geo->country) {
                    secondOutByCountry_[*summary->geo->country] += grown.out;
                }
                activity.second += grown;
                secondIn_ += grown.in;
                secondOut_ += grown.out;
                appCounters.second += grown;
                appCounters.countedThisSecond = true;
                stats.bytesIn += grown.in;
                stats.bytesOut += grown.out;
                appCounters.minute.addBytes(grown);
                activity.minute.addBytes(grown);
                if (event.kind == Kind::closed) {
                    summary->openFlows = std::max<std::int64_t>(summary->openFlows - 1, 0);
                    if (openedAt) {
                        const double duration = std::max(event.timestamp.secondsSince(*openedAt), 0.0);
                        stats.closedFlows += 1;
                        stats.totalDuration += duration;
                        stats.longest = std::max(stats.longest, duration);
                    }
                }
                break;
            }
            case Kind::inspected: break;
        }
    }

    rowsChanged(std::move(changed));
    if (!added.empty()) {
        for (HostSummary& summary : added) summary.revision = revision_ + 1;
        beginInsertRows({}, static_cast<int>(existing), static_cast<int>(existing + added.size() - 1));
        rows_.insert(rows_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        endInsertRows();
    }
    hostsWritten();
    Q_EMIT recentChanged();
    Q_EMIT totalEventsChanged();
    if (totalBlocked_ != blockedBefore) Q_EMIT totalBlockedChanged();
    if (namesChanged) {
        if (dnsNames_.size() > dnsNamesLimit) {
            dnsNames_.clear();
            ++dnsNamesClearings_;
        }
        Q_EMIT dnsNamesChanged();
    }
    if (statsChanged) Q_EMIT appStatsChanged();
    const auto now = context_.scheduler.now();
    if (lastEventAt_ != now) {
        lastEventAt_ = now;
        Q_EMIT lastEventAtChanged();
    }
}

Destinations::value_type& ConnectionStore::destinationFor(const HostKeyView& key, const DestinationLink& last) {
    if (last.entry && last.dropsWhenMade == destinationsDropped_ && HostKeyEqual{}(last.entry->first, key)) {
        return *last.entry;
    }
    auto found = destinations_.find(key);
    if (found == destinations_.end()) {
        found = destinations_.emplace(HostKey{std::string(key.appKey), std::string(key.remote)}, Destination{}).first;
    }
    return *found;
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
