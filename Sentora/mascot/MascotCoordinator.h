#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mascot/EyeFollower.h"
#include "mascot/MascotReactions.h"
#include "scheduling/Scheduler.h"

namespace sentora::mascot {

class MascotScene;

struct Cue {
    CueKind kind = CueKind::noNo;
    int id = 0;  // a new id is a new cue

    friend bool operator==(const Cue&, const Cue&) = default;
};

// What the stage asks of one 3D view.
struct ViewRequest {
    std::string model;
    int play = 0;        // each new value replays the entrance
    bool still = false;  // the entrance's last pose without motion
    std::optional<Cue> cue;
    bool asleep = false;
};

// Keeps what one 3D view last applied, so that a repeated request changes only what changed:
// loads the figure, plays its entrance, poses it asleep or awake, plays reactions to cues and
// clicks, and lets the eyes follow the pointer while the figure is awake and idle.
class MascotCoordinator {
public:
    MascotCoordinator(MascotScene& scene, EyeTarget& eyes, Scheduler& scheduler,
                      std::function<bool()> reduceMotion = {});
    ~MascotCoordinator();
    MascotCoordinator(const MascotCoordinator&) = delete;
    MascotCoordinator& operator=(const MascotCoordinator&) = delete;

    // Applies a request; `onFailure` runs when its model has no figure.
    void update(const ViewRequest& request, const std::function<void()>& onFailure);
    // A click on the figure: wakes it when asleep, otherwise plays the next reaction.
    void click();
    // The view leaves the screen.
    void dismantle();

    void setAsleep(bool asleep);
    void react(CueKind kind);
    // Plays `action`, or the next click reaction without one.
    void playReaction(std::optional<Action> action);

    EyeFollower& eyes() { return eyes_; }
    bool entrancePlaying() const { return entrancePlaying_; }
    bool reacting() const { return reacting_; }
    bool asleep() const { return asleep_; }
    // A model was asked for, whether or not it had a figure.
    bool hasModel() const { return model_.has_value(); }
    int nextReaction() const { return nextReaction_; }

    // Left before the end of the animation for a still entrance, and when a moving one ends.
    static constexpr double stillLead = 0.05;
    static constexpr double endLead = 0.02;
    // How long a still entrance draws before it stops.
    static constexpr double stillSettle = 0.1;

private:
    void playEntrance(bool still);
    void waveArms();

    MascotScene& scene_;
    Scheduler& scheduler_;
    // Handlers queued on the scene hold this, not the coordinator: they outlive it harmlessly.
    std::shared_ptr<MascotCoordinator*> self_;
    std::optional<std::string> model_;
    int play_ = -1;
    ScheduledTask stopTask_;
    EyeFollower eyes_;
    bool entrancePlaying_ = false;
    bool reacting_ = false;
    int nextReaction_ = 0;
    int lastCue_ = -1;
    bool asleep_ = false;
};

}  // namespace sentora::mascot
