#pragma once

#include <functional>
#include <optional>

#include "mascot/MascotMotion.h"

namespace sentora {
class Scheduler;
}

namespace sentora::mascot {

// Where the eyes of one drawn figure are and what they can see.
class EyeTarget {
public:
    struct Point {
        double x = 0;
        double y = 0;  // grows downwards, as on the screen
    };

    virtual ~EyeTarget() = default;

    // The figure has eye nodes (named "Look…").
    virtual bool hasEyes() const = 0;
    // Takes the eyes' own animation off them while they follow (true), or gives it back.
    virtual void holdEyeAnimation(bool hold) = 0;
    // Moves the eyes to `offset` (local, z up) over `seconds`; 0 puts them there at once.
    virtual void moveEyes(Vec3 offset, double seconds) = 0;
    // The application is active and the figure's window is on screen.
    virtual bool canSee() const = 0;
    virtual std::optional<Point> pointer() const = 0;
    // The figure's centre on the screen.
    virtual Point centre() const = 0;
};

// Makes the figure look at the pointer: while following, every pointer move shifts its eyes a
// little towards it, at most every 0.1 seconds and not for jitter of 2 points or less.
class EyeFollower {
public:
    // How far the eyes reach sideways and up, in scene units; half of it 500 points away.
    static constexpr double reachX = 0.045;
    static constexpr double reachZ = 0.06;
    static constexpr double halfReachDistance = 500;
    static constexpr double minimumInterval = 0.1;
    static constexpr double jitter = 2;

    // The eyes' offset for a pointer `dx` points right of and `dy` points above the centre.
    static Vec3 offset(double dx, double dy);

    EyeFollower(EyeTarget& target, Scheduler& scheduler, std::function<bool()> reduceMotion);

    void start();
    // Stops following; the eyes return to the middle and, with `restore`, move by their own
    // animation again.
    void stop(bool restore);
    // A pointer move.
    void update();
    bool following() const { return following_; }

private:
    EyeTarget& target_;
    Scheduler& scheduler_;
    std::function<bool()> reduceMotion_;
    bool following_ = false;
    bool holding_ = false;
    std::optional<double> lastUpdate_;
    std::optional<EyeTarget::Point> last_;
};

}  // namespace sentora::mascot
