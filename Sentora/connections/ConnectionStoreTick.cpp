// The per-second tick: rates, peaks, upload surges, live rates, heartbeats and minute buckets.

#include <algorithm>
#include <cmath>

#include "connections/ConnectionStore.h"

namespace sentora {
namespace {

void keepNewest(std::vector<RateSample>& samples, std::size_t limit) {
    if (samples.size() <= limit) return;
    samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(limit));
}

}  // namespace

void ConnectionStore::tickSecond(tolva::Date now) {
    const RateSample sample{now, secondIn_, secondOut_};
    // A run of seconds with equal counts keeps the first sample: nothing to redraw.
    if (!currentRate_ || currentRate_->bytesIn != sample.bytesIn || currentRate_->bytesOut != sample.bytesOut) {
        currentRate_ = sample;
        Q_EMIT currentRateChanged();
    }
    // A hidden application gathers its history without redrawing anything.
    auto& history = publishLive_ ? rates_ : pendingRates_;
    history.push_back(sample);
    keepNewest(history, rateHistoryLimit);
    if (publishLive_) Q_EMIT ratesChanged();
    secondIn_ = 0;
    secondOut_ = 0;
    tickApps();

    if (surgeDetector_.observe(now, secondOutByCountry_) && surgeDetector_.surges != uploadSurges_) {
        uploadSurges_ = surgeDetector_.surges;
        Q_EMIT uploadSurgesChanged();
    }
    secondOutByCountry_.clear();

    tickDestinations();
    tickMinute(now);
    Q_EMIT secondTicked();
}

std::optional<LiveRate> ConnectionStore::liveRate(const HostKey& key) const {
    const auto found = destinations_.find(key);
    return found == destinations_.end() ? std::nullopt : found->second.activity.liveRate;
}

const Heartbeat* ConnectionStore::heartbeat(const HostKey& key) const {
    const auto found = destinations_.find(key);
    if (found == destinations_.end() || !found->second.activity.heartbeat) return nullptr;
    return &*found->second.activity.heartbeat;
}

// Each app's peak rates, from what it moved in the second.
void ConnectionStore::tickApps() {
    bool peaksChanged = false;
    for (auto& [app, activity] : appCounters_) {
        if (!activity.countedThisSecond) continue;
        const auto second = activity.second;
        activity.second = {};
        activity.countedThisSecond = false;
        const auto found = appStats_.find(app);
        if (found != appStats_.end() && found->second.peakRateIn >= second.in &&
            found->second.peakRateOut >= second.out) {
            continue;
        }
        auto& stats = found != appStats_.end() ? found->second : appStats_[app];
        stats.peakRateIn = std::max(stats.peakRateIn, second.in);
        stats.peakRateOut = std::max(stats.peakRateOut, second.out);
        peaksChanged = true;
    }
    if (peaksChanged) Q_EMIT appStatsChanged();
}

// Each destination's live rate and heartbeat take in the second that ended.
void ConnectionStore::tickDestinations() {
    for (auto& [key, destination] : destinations_) {
        auto& activity = destination.activity;
        const auto second = activity.second;
        const auto blocked = static_cast<std::uint64_t>(activity.secondBlocked);
        const bool moved = second.in > 0 || second.out > 0;
        activity.second = {};
        activity.secondBlocked = 0;

        // An exponential average: the newest second weighs 0.4, the previous average the rest.
        if (moved || activity.liveRate) {
            const auto previous = activity.liveRate.value_or(LiveRate{});
            const LiveRate rate{liveRateWeight * static_cast<double>(second.in) + (1 - liveRateWeight) * previous.in,
                                liveRateWeight * static_cast<double>(second.out) + (1 - liveRateWeight) * previous.out};
            activity.liveRate = rate.in + rate.out >= liveRateFloor ? std::optional(rate) : std::nullopt;
        }
        // A minute of quiet ends a heartbeat.
        if (moved || blocked > 0 || activity.heartbeat) {
            if (!activity.heartbeat) activity.heartbeat.emplace();
            activity.heartbeat->push(second.in + second.out, blocked);
            if (activity.heartbeat->isQuiet()) activity.heartbeat.reset();
        }
    }
}

void ConnectionStore::tickMinute(tolva::Date now) {
    const tolva::Date minute{std::floor(now.secondsSince1970 / 60) * 60};
    // Not within the same minute, nor while the clock stands behind the one being collected.
    if (minute <= minuteStart_) return;
    // Handed on only when someone takes them; either way the minute starts empty.
    if (onMinute) {
        AppMinute apps;
        for (const auto& [app, activity] : appCounters_) {
            if (activity.countedThisMinute) apps.emplace(app, activity.minute);
        }
        if (!apps.empty()) onMinute(minuteStart_, apps);
    }
    if (onMinuteHosts) {
        HostMinute hosts;
        for (const auto& [key, destination] : destinations_) {
            if (destination.activity.countedThisMinute) hosts.emplace(key, destination.activity.minute);
        }
        if (!hosts.empty()) onMinuteHosts(minuteStart_, hosts);
    }
    minuteStart_ = minute;
    // The apps' seconds were taken by this tick already: nothing of theirs is left to keep.
    appCounters_.clear();
    const auto droppedBefore = destinationsDropped_;
    for (auto entry = destinations_.begin(); entry != destinations_.end();) {
        auto& activity = entry->second.activity;
        activity.minute = {};
        activity.countedThisMinute = false;
        // Destinations cleared from the table are forgotten once they have nothing left to show.
        const bool forgotten = entry->second.row == Destination::noRow && activity.isIdle();
        if (forgotten) {
            entry = destinations_.erase(entry);
            ++destinationsDropped_;  // flows' links to it are stale now
        } else {
            ++entry;
        }
    }
    // An app none of whose keys is left needs its shared key no longer.
    if (destinationsDropped_ != droppedBefore) {
        appKeys_.forgetUnheld();
        apps_.forgetUnheld();
    }
    // Rows let go of their locations whenever they are cleared or placed again.
    locations_.forgetUnheld();
    Q_EMIT minuteEnded();
}

void ConnectionStore::flushPendingRates() {
    if (pendingRates_.empty()) return;
    rates_.insert(rates_.end(), pendingRates_.begin(), pendingRates_.end());
    pendingRates_.clear();
    keepNewest(rates_, rateHistoryLimit);
    Q_EMIT ratesChanged();
}

}  // namespace sentora
