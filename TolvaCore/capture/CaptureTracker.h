#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "capture/CaptureSession.h"

namespace tolva {

// What the system reports about capture at one moment.
struct CaptureSnapshot {
    bool cameraOn = false;
    std::vector<CaptureUser> micUsers;  // one entry per process recording audio now
    std::optional<CaptureUser> frontmost;
    // The processes that hold a camera, where the system can tell: the camera's users for sure.
    std::vector<CaptureUser> cameraUsers;
};

// One change the tracker reports, with the session as it is after the change.
struct CaptureChange {
    enum class Kind { started, updated, ended };

    Kind kind = Kind::started;
    CaptureSession session;
};

// Turns successive snapshots into open and ended sessions. A value owned by the capture watch:
// one camera session at most, and one microphone session per process, keyed by pid alone.
struct CaptureTracker {
    std::vector<CaptureSession> active;  // open sessions, in the order they started
    std::optional<std::int32_t> ownPID;  // the application itself, never tracked

    explicit CaptureTracker(std::optional<std::int32_t> ownProcess = std::nullopt) : ownPID(ownProcess) {}

    // Moves the sessions on to `snapshot` as seen at `now`. The changes come camera first, then
    // microphone endings in the order of `active`, then starts in the order of the snapshot.
    std::vector<CaptureChange> update(const CaptureSnapshot& snapshot, Date now);

private:
    void updateCamera(const CaptureSnapshot& snapshot, const std::vector<CaptureUser>& users,
                      const std::optional<CaptureUser>& front, Date now, std::vector<CaptureChange>& changes);
    void endMicrophones(const std::vector<CaptureUser>& users, Date now, std::vector<CaptureChange>& changes);
    void startMicrophones(const std::vector<CaptureUser>& users, Date now, std::vector<CaptureChange>& changes);
};

}  // namespace tolva
