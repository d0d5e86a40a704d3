/*
 * Plays timed steps on a node's pose, frame by frame. NodeMotion::advance hands each move to
 * apply, which fixes a step's whole change through begin and then adds just the part gained since
 * the last frame. Because moves add differences instead of writing absolute values, several can
 * overlap; a scale curve is the exception and overwrites the scale.
 */
#include "mascot/MascotMotion.h"

#include <algorithm>
#include <utility>

namespace sentora::mascot {

double eased(Timing timing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (timing) {
        case Timing::linear: return t;
        case Timing::easeIn: return t * t;
        case Timing::easeOut: return 1 - (1 - t) * (1 - t);
        case Timing::easeInEaseOut: return t * t * (3 - 2 * t);
    }
    return t;
}

double length(const Action& action) {
    double total = 0;
    for (const Step& step : action) total += step.duration;
    return total;
}

Action then(Action first, const Action& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void NodeMotion::run(Action action, double now, std::function<void()> done) {
    moves_.push_back(Move{.steps = std::move(action), .stepStart = now, .done = std::move(done)});
}

void NodeMotion::advance(Pose& pose, double now) {
    std::vector<std::function<void()>> ended;
    for (auto move = moves_.begin(); move != moves_.end();) {
        if (apply(*move, pose, now)) {
            if (move->done) ended.push_back(std::move(move->done));
            move = moves_.erase(move);
        } else {
            ++move;
        }
    }
    // Handlers may start new moves on this node, so they run after the list is settled.
    for (auto& handler : ended) handler();
}

void NodeMotion::begin(Move& move, const Pose& pose) {
    const Step& step = move.steps[move.step];
    move.position = step.moveBy.value_or(Vec3{});
    // A target becomes a difference from the present pose. What overlapping moves add afterwards
    // stays on top, so the node may end away from the target.
    if (step.moveTo) move.position = move.position + (*step.moveTo - pose.position);
    move.euler = step.rotateBy.value_or(Vec3{});
    if (step.rotateTo) move.euler = move.euler + (*step.rotateTo - pose.euler);
    move.scale = step.scaleTo ? Vec3{*step.scaleTo, *step.scaleTo, *step.scaleTo} - pose.scale : Vec3{};
    move.reached = 0;
    move.begun = true;
}

bool NodeMotion::apply(Move& move, Pose& pose, double now) {
    // One late frame can finish several steps. With steps of 0.25 and 0.22 seconds and a frame at
    // 0.3, the first is completed and the second is applied at t = 0.05 / 0.22, about 0.23.
    while (move.step < move.steps.size()) {
        if (!move.begun) begin(move, pose);
        const Step& step = move.steps[move.step];
        const double end = move.stepStart + step.duration;
        const double t = step.duration > 0 ? (std::min(now, end) - move.stepStart) / step.duration : 1.0;
        if (t < 0) return false;
        const double share = eased(step.timing, t);
        const double delta = share - move.reached;
        move.reached = share;
        pose.position = pose.position + move.position * delta;
        pose.euler = pose.euler + move.euler * delta;
        pose.scale = pose.scale + move.scale * delta;
        if (step.scaleCurve) pose.scale = step.scaleCurve(std::clamp(t, 0.0, 1.0));
        if (now < end) return false;
        ++move.step;
        // The next step starts at the planned end, not at the frame's time, so late frames don't
        // lengthen the move.
        move.stepStart = end;
        move.begun = false;
    }
    return true;
}

}  // namespace sentora::mascot
