// The filter's flow events: gathered, handed on in one go, and rolled up per minute.

#include <QPointer>
#include <algorithm>
#include <limits>

#include "assistant/HabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "foundation/RawValue.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "menubar/MenuTracking.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppActivity.h"
#include "shell/AppModel.h"
#include "shell/EventBacklog.h"
#include "shell/HeapTrim.h"

namespace sentora {
namespace {

// Byte counters go into signed 64-bit columns; larger counts are stored as the largest.
std::int64_t cappedBytes(std::uint64_t bytes) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(bytes, largest));
}

}  // namespace

void AppModel::receiveEvents(std::vector<tolva::FlowEvent> events) {
    eventsReceived_ += events.size();
    pendingEvents_->add(std::move(events));
    // A menu left open must not let memory grow without end: the oldest held events go.
    if (context_.menuTracking.isHolding()) {
        const auto dropped = pendingEvents_->dropOldestBeyond(heldEventLimit);
        heldEventsDropped_ += dropped;
        connections_->countLost(dropped);
    }
    if (flushScheduled_) return;
    flushScheduled_ = true;
    // The delay is chosen once, by the first event of a burst.
    scheduleFlush(context_.activity.isActive() ? activeFlushDelay : backgroundFlushDelay);
}

void AppModel::scheduleFlush(double delay) {
    QPointer<AppModel> weak(this);
    context_.scheduler.after(delay, [weak] {
        if (weak) weak->flushPendingEvents();
    });
}

void AppModel::flushPendingEvents() {
    if (context_.menuTracking.isHolding()) {
        // Events arriving meanwhile are only gathered: the flush stays scheduled.
        context_.menuTracking.runOrHold(this, [this] { flushPendingEvents(); });
        return;
    }
    const auto batch = pendingEvents_->take();
    // The rest once the loop has drawn and handled input; events arriving meanwhile join it.
    if (!pendingEvents_->empty()) {
        scheduleFlush(0);
    } else {
        flushScheduled_ = false;
    }
    if (batch.empty()) return;

    connections_->ingest(batch);
    rules_->recordUsage(batch);
    agentWatch_->observe(batch);
    if (rules_->appSettings().flowLogEnabled) {
        if (auto database = rules_->db()) (void)database->logFlow(batch);
    }
    heapTrim_->afterWork();
}

void AppModel::recordMinuteTraffic(tolva::Date minute, const ConnectionStore::AppMinute& counters) {
    std::vector<tolva::TrafficSample> samples;
    samples.reserve(counters.size());
    for (const auto& [appKey, count] : counters) {
        samples.push_back({.bucket = minute,
                           .span = tolva::TrafficSample::minute,
                           .appKey = appKey,
                           .bytesIn = cappedBytes(count.bytesIn),
                           .bytesOut = cappedBytes(count.bytesOut),
                           .flows = count.flows,
                           .blocked = count.blocked});
    }
    if (auto database = rules_->db()) (void)database->addTraffic(samples);
}

void AppModel::recordMinuteHostTraffic(tolva::Date minute, const ConnectionStore::HostMinute& counters) {
    // Per-destination traffic is kept only together with the flow log.
    if (!rules_->appSettings().flowLogEnabled) return;
    auto* memory = autopilot_->memory();
    const auto& geo = connections_->geo();
    std::vector<tolva::HostTrafficSample> samples;
    samples.reserve(counters.size());
    for (const auto& [key, count] : counters) {
        const auto summary = connections_->hostSummary(key);
        const auto location = geo.resolve(summary ? summary->ip : key.remote);
        std::optional<std::string> country;
        std::optional<std::string> org;
        if (location) {
            country = location->country;
            org = location->asnOrg;
        }
        samples.push_back({.date = minute,
                           .appKey = key.appKey,
                           .host = key.remote,
                           .country = country,
                           .org = org,
                           .bytesIn = cappedBytes(count.bytesIn),
                           .bytesOut = cappedBytes(count.bytesOut),
                           .flows = count.flows,
                           .blocked = count.blocked});
        std::string category;
        if (summary) {
            category = tolva::rawValue(
                tolva::Categorizer::shared().category(summary->host, summary->ip, summary->proto, summary->port));
        }
        if (memory) memory->indexHost(key.remote, org, std::move(category));
    }
    if (auto database = rules_->db()) (void)database->addHostTraffic(samples);
}

}  // namespace sentora
