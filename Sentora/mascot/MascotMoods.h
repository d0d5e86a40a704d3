#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "mascot/MascotCoordinator.h"
#include "scheduling/Scheduler.h"

namespace sentora::mascot {

// The moods a mascot stage gives its figure from the traffic: a head shake when several
// connections are blocked within seconds, an alarm when a new upload surge shows up, and sleep at
// night while the network is quiet.
class MascotMoods {
public:
    // What the moods read of the traffic at each night check.
    struct Traffic {
        std::function<double()> liveRate;  // bytes a second, in and out, over every destination
        std::function<bool()> surging;     // any upload surge now
    };

    // Blocks within this many seconds count together; five or more of them shake the head.
    static constexpr double blockWindow = 10;
    static constexpr std::size_t blocksForCue = 5;
    // One change of the blocked count counts at most this many blocks.
    static constexpr std::int64_t burstLimit = 5;
    // At most one head shake in this many seconds.
    static constexpr double shakeSpacing = 20;
    // The figure sleeps from 23:00 to 05:59 while the live traffic stays under this.
    static constexpr double quietRate = 2000;
    static constexpr double checkInterval = 60;

    MascotMoods(Scheduler& scheduler, tolva::Calendar calendar, Traffic traffic);
    ~MascotMoods();
    MascotMoods(const MascotMoods&) = delete;
    MascotMoods& operator=(const MascotMoods&) = delete;

    // The count of blocked connections went from `before` to `after`.
    void blockedChanged(std::int64_t before, std::int64_t after);
    // The countries with an upload surge are now `keys`.
    void surgesChanged(const std::set<std::string>& before, const std::set<std::string>& after);
    // The night checks run while the stage is on screen: the first at once, then every minute.
    void startWatch();
    void stopWatch();

    const std::optional<Cue>& cue() const { return cue_; }
    bool asleep() const { return asleep_; }
    // Either of the two changed.
    std::function<void()> onChange;

    // Night is 23:00 to 05:59.
    static bool isNight(int hour) { return hour <= 5 || hour >= 23; }

private:
    void check();
    void give(CueKind kind);
    void setAsleep(bool asleep);

    Scheduler& scheduler_;
    tolva::Calendar calendar_;
    Traffic traffic_;
    std::optional<Cue> cue_;
    std::vector<double> recentBlocks_;  // on the continuous clock
    std::optional<double> lastShake_;
    bool asleep_ = false;
    ScheduledTask nextCheck_;
};

}  // namespace sentora::mascot
