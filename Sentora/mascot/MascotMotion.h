#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace sentora::mascot {

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Where a node of the figure stands: position in scene units, rotation as Euler angles in
// radians, scale per axis.
struct Pose {
    Vec3 position;
    Vec3 euler;
    Vec3 scale{1, 1, 1};

    friend bool operator==(const Pose&, const Pose&) = default;
};

enum class Timing { linear, easeIn, easeOut, easeInEaseOut };

// The share of a step's change reached at `t` (0 to 1) of its duration.
double eased(Timing timing, double t);

// One step of a move. Its changes run together over its duration; a step without changes waits.
// "By" changes are relative; "to" changes reach their value from wherever the node is when the
// step begins; `scaleCurve` sets the scale outright at every frame from t (0 to 1).
struct Step {
    double duration = 0;
    Timing timing = Timing::linear;
    std::optional<Vec3> moveBy;
    std::optional<Vec3> moveTo;
    std::optional<Vec3> rotateBy;
    std::optional<Vec3> rotateTo;
    std::optional<double> scaleTo;
    std::function<Vec3(double)> scaleCurve;
};

// Steps that run one after another.
using Action = std::vector<Step>;

double length(const Action& action);
Action then(Action first, const Action& second);

// The moves running on one node. Each adds its own change to the node at every frame, so moves
// that overlap (a wake-up during a head shake) both take effect.
class NodeMotion {
public:
    // Starts `action` at `now` (seconds); `done` runs once it ended (also for an empty action).
    void run(Action action, double now, std::function<void()> done = {});
    // Brings `pose` to `now`, then runs the `done` handlers of the moves that ended.
    void advance(Pose& pose, double now);
    bool running() const { return !moves_.empty(); }
    // Forgets every move without running its handler; the pose stays where it is.
    void clear() { moves_.clear(); }

private:
    struct Move {
        Action steps;
        std::size_t step = 0;
        double stepStart = 0;
        double reached = 0;  // eased share of the current step already applied
        bool begun = false;
        Vec3 position;  // the current step's whole change, fixed when it begins
        Vec3 euler;
        Vec3 scale;
        std::function<void()> done;
    };
    static void begin(Move& move, const Pose& pose);
    // True when the move has ended by `now`.
    static bool apply(Move& move, Pose& pose, double now);

    std::vector<Move> moves_;
};

}  // namespace sentora::mascot
