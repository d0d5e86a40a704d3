#include "mascot/MascotCoordinator.h"

#include <utility>

#include "mascot/MascotScene.h"

namespace sentora::mascot {

MascotCoordinator::MascotCoordinator(MascotScene& scene, EyeTarget& eyes, Scheduler& scheduler,
                                     std::function<bool()> reduceMotion)
    : scene_(scene),
      scheduler_(scheduler),
      self_(std::make_shared<MascotCoordinator*>(this)),
      eyes_(eyes, scheduler, std::move(reduceMotion)) {}

MascotCoordinator::~MascotCoordinator() {
    *self_ = nullptr;
    stopTask_.cancel();
}

void MascotCoordinator::update(const ViewRequest& request, const std::function<void()>& onFailure) {
    if (scene_.loaded() && model_ == request.model) {
        if (request.asleep != asleep_) setAsleep(request.asleep);
        if (request.cue && request.cue->id != lastCue_) {
            lastCue_ = request.cue->id;
            react(request.cue->kind);
        }
    }
    if (model_ == request.model) {
        if (play_ == request.play) return;
        play_ = request.play;
    } else {
        // A cue present when the figure arrives is not played.
        model_ = request.model;
        play_ = request.play;
        lastCue_ = request.cue ? request.cue->id : -1;
        if (!scene_.load(request.model)) {
            if (onFailure) onFailure();
            return;
        }
    }
    if (scene_.loaded()) playEntrance(request.still);
}

void MascotCoordinator::playEntrance(bool still) {
    eyes_.stop(true);
    const double length = scene_.animationLength();
    stopTask_.cancel();
    if (still || length <= 0) {
        scene_.seekAnimation(length > 0 ? length - stillLead : 0, true);
        scene_.setPlaying(true);
        // Running on for the settle time reaches the animation's end, where it holds.
        stopTask_ = scheduler_.after(stillSettle, [this, length] {
            scene_.setPlaying(false);
            scene_.seekAnimation(length > 0 ? length : 0, false);
        });
        return;
    }
    scene_.seekAnimation(0, true);
    scene_.setPlaying(true);
    entrancePlaying_ = true;
    stopTask_ = scheduler_.after(length, [this, length] {
        entrancePlaying_ = false;
        scene_.seekAnimation(length - endLead, false);
        scene_.setPlaying(false);
        eyes_.start();
    });
}

void MascotCoordinator::dismantle() {
    stopTask_.cancel();
    eyes_.stop(false);
    scene_.setPlaying(false);
}

void MascotCoordinator::setAsleep(bool asleep) {
    if (asleep == asleep_ || entrancePlaying_ || !scene_.loaded()) return;
    asleep_ = asleep;
    if (asleep) eyes_.stop(false);
    scene_.setPlaying(true);
    scene_.runOnStage(asleep ? reactions::fallAsleep() : reactions::wake(), [self = self_, asleep] {
        MascotCoordinator* coordinator = *self;
        if (!coordinator) return;
        if (!coordinator->reacting_) coordinator->scene_.setPlaying(false);
        if (!asleep) coordinator->eyes_.start();
    });
}

void MascotCoordinator::react(CueKind kind) {
    if (asleep_) setAsleep(false);
    playReaction(reactions::cue(kind));
}

void MascotCoordinator::click() { playReaction(std::nullopt); }

void MascotCoordinator::playReaction(std::optional<Action> action) {
    if (entrancePlaying_ || reacting_ || !scene_.loaded()) return;
    if (!action) {
        if (asleep_) {
            setAsleep(false);
            return;
        }
        action = reactions::click(nextReaction_);
        ++nextReaction_;
    }
    reacting_ = true;
    scene_.setPlaying(true);
    if (nextReaction_ % 2 == 1) waveArms();
    scene_.runOnStage(std::move(*action), [self = self_] {
        MascotCoordinator* coordinator = *self;
        if (!coordinator) return;
        coordinator->reacting_ = false;
        coordinator->scene_.setPlaying(false);
    });
}

void MascotCoordinator::waveArms() {
    double delay = 0;
    for (const auto arm : {reactions::Arm::right, reactions::Arm::left}) {
        if (scene_.runOnArm(arm, reactions::armWave(arm, delay))) delay += reactions::leftArmLag;
    }
}

}  // namespace sentora::mascot
