/*
 * Builds the figure's body moves as lists of steps; nothing runs here, the caller plays the
 * result. Most angles are absolute targets, so a sequence settles on its last one, while the hop
 * and the spin use relative changes.
 */
#include "mascot/MascotReactions.h"

#include <numbers>

namespace sentora::mascot::reactions {
namespace {

Step rotateTo(Vec3 angles, double duration, Timing timing = Timing::linear) {
    return Step{.duration = duration, .timing = timing, .rotateTo = angles};
}

Action hop() {
    return {
        Step{.duration = 0.25, .timing = Timing::easeOut, .moveBy = Vec3{0, 0.55, 0}},
        Step{.duration = 0.22, .timing = Timing::easeIn, .moveBy = Vec3{0, -0.55, 0}},
        Step{.duration = 0.08, .scaleTo = 0.9},
        Step{.duration = 0.2, .scaleTo = 1.0},
    };
}

Action spin() {
    return {Step{.duration = 0.8, .timing = Timing::easeInEaseOut, .rotateBy = Vec3{0, 2 * std::numbers::pi, 0}}};
}

Action wobble() {
    return {rotateTo({0, 0, 0.25}, 0.1), rotateTo({0, 0, -0.25}, 0.16), rotateTo({0, 0, 0.12}, 0.14),
            rotateTo({0, 0, 0}, 0.14)};
}

// The curve receives the plain t of the step, so the timing has no effect on it.
Step squashStep(double duration, Vec3 from, Vec3 change) {
    return Step{.duration = duration, .scaleCurve = [from, change](double t) { return from + change * t; }};
}

// Wider and flatter, then narrower and taller, then back to its own shape.
Action squash() {
    // Each step must start where the one before ended, or the scale would jump: 1 + 0.15 = 1.15,
    // then 1.15 - 0.25 = 0.9, then 0.9 + 0.1 = 1.
    return {squashStep(0.18, {1, 1, 1}, {0.15, -0.15, 0}), squashStep(0.18, {1.15, 0.85, 1}, {-0.25, 0.27, 0}),
            squashStep(0.3, {0.9, 1.12, 1}, {0.1, -0.12, 0})};
}

Action nod() {
    return {rotateTo({0.3, 0, 0}, 0.15), rotateTo({-0.1, 0, 0}, 0.15), rotateTo({0.3, 0, 0}, 0.15),
            rotateTo({0, 0, 0}, 0.2)};
}

Action headShake() {
    return {rotateTo({0, -0.4, 0}, 0.1), rotateTo({0, 0.4, 0}, 0.14), rotateTo({0, -0.4, 0}, 0.1),
            rotateTo({0, 0.4, 0}, 0.14), rotateTo({0, 0, 0}, 0.12)};
}

}  // namespace

Action click(int index) {
    // The second modulo brings negative indexes into range: -1 gives -1 + 6 = 5, the head shake,
    // and 7 gives 1, the spin.
    switch (((index % clickCount) + clickCount) % clickCount) {
        case 0: return hop();
        case 1: return spin();
        case 2: return wobble();
        case 3: return squash();
        case 4: return nod();
        default: return headShake();
    }
}

Action cue(CueKind kind) { return kind == CueKind::alarm ? then(hop(), wobble()) : headShake(); }

Action armWave(Arm arm, double delay) {
    // The left arm mirrors the right by its sign. The right arm swings to 0.9, then between 0.63
    // and 0.9, and back to 0.
    const double reach = arm == Arm::right ? armReach : -armReach;
    return {
        Step{.duration = delay},
        rotateTo({0, 0, reach}, 0.22, Timing::easeOut),
        rotateTo({0, 0, 0.7 * reach}, 0.14),
        rotateTo({0, 0, reach}, 0.14),
        rotateTo({0, 0, 0.7 * reach}, 0.14),
        rotateTo({0, 0, 0}, 0.3, Timing::easeInEaseOut),
    };
}

Action fallAsleep() {
    return {Step{.duration = 1.6,
                 .timing = Timing::easeInEaseOut,
                 .moveTo = Vec3{0, -0.08, 0},
                 .rotateTo = Vec3{0.32, 0, 0.08}}};
}

// Position and rotation go back to zero from wherever they are, so waking works halfway into
// falling asleep too; the scale is left alone.
Action wake() { return {Step{.duration = 0.5, .timing = Timing::easeInEaseOut, .moveTo = Vec3{}, .rotateTo = Vec3{}}}; }

}  // namespace sentora::mascot::reactions
