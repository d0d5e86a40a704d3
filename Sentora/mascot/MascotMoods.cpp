/*
 * Turns block counts, surge sets and a periodic night check into a cue and a sleep flag, and
 * reports changes through onChange. A cue also ends sleep; a later check may bring it back.
 */
#include "mascot/MascotMoods.h"

#include <algorithm>
#include <utility>

namespace sentora::mascot {

MascotMoods::MascotMoods(Scheduler& scheduler, tolva::Calendar calendar, Traffic traffic)
    : scheduler_(scheduler), calendar_(std::move(calendar)), traffic_(std::move(traffic)) {}

MascotMoods::~MascotMoods() { nextCheck_.cancel(); }

void MascotMoods::blockedChanged(std::int64_t before, std::int64_t after) {
    if (after <= before) return;
    const double now = scheduler_.uptime();
    std::erase_if(recentBlocks_, [now](double at) { return now - at >= blockWindow; });
    // A jump from 3 to 40 adds five entries with the same time, enough for a cue by itself.
    recentBlocks_.insert(recentBlocks_.end(), static_cast<std::size_t>(std::min(after - before, burstLimit)), now);
    if (recentBlocks_.size() < blocksForCue) return;
    // Within the spacing the blocks are kept, so a later block can still complete a cue while they
    // are inside the window.
    if (lastShake_ && now - *lastShake_ <= shakeSpacing) return;
    lastShake_ = now;
    recentBlocks_.clear();
    give(CueKind::noNo);
}

void MascotMoods::surgesChanged(const std::set<std::string>& before, const std::set<std::string>& after) {
    const bool anyNew = std::ranges::any_of(after, [&](const std::string& key) { return !before.contains(key); });
    if (anyNew) give(CueKind::alarm);
}

void MascotMoods::give(CueKind kind) {
    // Cleared directly, not through setAsleep, so that waking and the new cue cause one onChange.
    asleep_ = false;
    // The id grows with each cue, so two cues of the same kind in a row can be told apart.
    cue_ = Cue{kind, cue_ ? cue_->id + 1 : 1};
    if (onChange) onChange();
}

void MascotMoods::startWatch() {
    stopWatch();
    check();
}

void MascotMoods::stopWatch() { nextCheck_.cancel(); }

void MascotMoods::check() {
    const int hour = calendar_.components(scheduler_.now()).hour;
    const double rate = traffic_.liveRate ? traffic_.liveRate() : 0;
    const bool surging = traffic_.surging && traffic_.surging();
    setAsleep(isNight(hour) && rate < quietRate && !surging);
    nextCheck_ = scheduler_.after(checkInterval, [this] { check(); });
}

void MascotMoods::setAsleep(bool asleep) {
    if (asleep == asleep_) return;
    asleep_ = asleep;
    if (onChange) onChange();
}

}  // namespace sentora::mascot
