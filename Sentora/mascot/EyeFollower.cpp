#include "mascot/EyeFollower.h"

#include <cmath>
#include <utility>

#include "scheduling/Scheduler.h"

namespace sentora::mascot {

Vec3 EyeFollower::offset(double dx, double dy) {
    return {2 * reachX * dx / (std::abs(dx) + halfReachDistance), 0,
            2 * reachZ * dy / (std::abs(dy) + halfReachDistance)};
}

EyeFollower::EyeFollower(EyeTarget& target, Scheduler& scheduler, std::function<bool()> reduceMotion)
    : target_(target), scheduler_(scheduler), reduceMotion_(std::move(reduceMotion)) {}

void EyeFollower::start() {
    stop(false);
    if (reduceMotion_ && reduceMotion_()) return;
    if (!target_.hasEyes()) return;
    target_.holdEyeAnimation(true);
    holding_ = true;
    following_ = true;
    update();
}

void EyeFollower::stop(bool restore) {
    following_ = false;
    target_.moveEyes({}, 0);
    if (restore && holding_) {
        target_.holdEyeAnimation(false);
        holding_ = false;
    }
}

void EyeFollower::update() {
    if (!following_ || !target_.canSee()) return;
    const double now = scheduler_.uptime();
    if (lastUpdate_ && now - *lastUpdate_ <= minimumInterval) return;
    const auto pointer = target_.pointer();
    if (!pointer) return;
    if (last_ && std::abs(pointer->x - last_->x) <= jitter && std::abs(pointer->y - last_->y) <= jitter) return;
    lastUpdate_ = now;
    last_ = pointer;
    const EyeTarget::Point centre = target_.centre();
    target_.moveEyes(offset(pointer->x - centre.x, centre.y - pointer->y), minimumInterval);
}

}  // namespace sentora::mascot
