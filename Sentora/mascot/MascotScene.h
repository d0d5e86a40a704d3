#pragma once

#include <functional>
#include <string>

#include "mascot/MascotMotion.h"
#include "mascot/MascotReactions.h"

namespace sentora::mascot {

// The drawn scene of one 3D mascot view, as its coordinator drives it. The figure's own
// animation is its entrance; moves run on the stage that holds the whole figure or on an arm.
class MascotScene {
public:
    virtual ~MascotScene() = default;

    // Shows the figure of `model`; false when there is none (nothing is shown then).
    virtual bool load(const std::string& model) = 0;
    virtual bool loaded() const = 0;
    // Length of the figure's own animation in seconds; 0 without one.
    virtual double animationLength() const = 0;
    // Puts the figure's own animation at `seconds`, running on from there or held.
    virtual void seekAnimation(double seconds, bool running) = 0;
    // Frames are drawn while playing (and while a move runs).
    virtual void setPlaying(bool playing) = 0;
    // Runs `action` on the stage; `done` runs when it ends.
    virtual void runOnStage(Action action, std::function<void()> done) = 0;
    // Runs `action` on an arm; false when the figure has no such arm.
    virtual bool runOnArm(reactions::Arm arm, Action action) = 0;
};

}  // namespace sentora::mascot
