/*
 * Compares each snapshot with the open sessions and reports what started, changed or ended. An
 * update first drops the application's own process, then handles the camera, the microphones that
 * stopped and those that started, all with the same time. The three steps share `active`, which
 * keeps open sessions only, and append to one list of changes. The camera has a single session
 * whose user may have to be inferred, while microphone sessions follow the process ids in the
 * snapshot.
 */
#include "capture/CaptureTracker.h"

#include <algorithm>
#include <unordered_set>

namespace tolva {
namespace {

// The user test lets the callers read the pid without checking again.
bool isMicrophoneOf(const CaptureSession& session) {
    return session.device == CaptureDevice::microphone && session.user.has_value();
}

}  // namespace

std::vector<CaptureChange> CaptureTracker::update(const CaptureSnapshot& snapshot, Date now) {
    std::vector<CaptureUser> users;
    std::ranges::copy_if(snapshot.micUsers, std::back_inserter(users),
                         [&](const CaptureUser& user) { return !ownPID || user.pid != *ownPID; });
    std::optional<CaptureUser> front = snapshot.frontmost;
    // With the application itself in front, the camera has no frontmost candidate, so its user may
    // stay unknown.
    if (front && ownPID && front->pid == *ownPID) front.reset();

    std::vector<CaptureChange> changes;
    updateCamera(snapshot, users, front, now, changes);
    endMicrophones(users, now, changes);
    startMicrophones(users, now, changes);
    return changes;
}

void CaptureTracker::updateCamera(const CaptureSnapshot& snapshot, const std::vector<CaptureUser>& users,
                                  const std::optional<CaptureUser>& front, Date now,
                                  std::vector<CaptureChange>& changes) {
    std::vector<CaptureUser> cameraUsers;
    std::ranges::copy_if(snapshot.cameraUsers, std::back_inserter(cameraUsers),
                         [&](const CaptureUser& user) { return !ownPID || user.pid != *ownPID; });
    const auto camera =
        std::ranges::find_if(active, [](const CaptureSession& s) { return s.device == CaptureDevice::camera; });
    if (camera != active.end()) {
        if (!snapshot.cameraOn) {
            // Moved out before the erase, which destroys the element and invalidates the iterator.
            CaptureSession ended = std::move(*camera);
            active.erase(camera);
            ended.end = now;
            changes.push_back({CaptureChange::Kind::ended, std::move(ended)});
        } else if (!camera->user && !cameraUsers.empty()) {
            // Only a session without a user is filled in; once named, the user stays until the
            // camera goes off.
            camera->user = cameraUsers.front();
            camera->attribution = CaptureAttribution::exact;
            changes.push_back({CaptureChange::Kind::updated, *camera});
        } else if (!camera->user && !users.empty()) {
            // An app that starts recording audio while the camera runs is the likeliest user; the
            // frontmost app is only trusted at the start.
            camera->user = users.front();
            camera->attribution = CaptureAttribution::likely;
            changes.push_back({CaptureChange::Kind::updated, *camera});
        }
        return;
    }
    if (!snapshot.cameraOn) return;

    // A recording app is preferred to the frontmost one, and a process known to hold the camera
    // replaces either. With pid 5 recording and pid 9 in front the user is 5, likely; if pid 7
    // holds the camera it is 7, exact.
    std::optional<CaptureUser> user = !users.empty() ? std::optional(users.front()) : front;
    auto attribution = user ? CaptureAttribution::likely : CaptureAttribution::unknown;
    if (!cameraUsers.empty()) {
        user = cameraUsers.front();
        attribution = CaptureAttribution::exact;
    }
    active.push_back(CaptureSession::opened(UUID::random(), CaptureDevice::camera, std::move(user), attribution, now));
    changes.push_back({CaptureChange::Kind::started, active.back()});
}

void CaptureTracker::endMicrophones(const std::vector<CaptureUser>& users, Date now,
                                    std::vector<CaptureChange>& changes) {
    std::unordered_set<std::int32_t> present;
    for (const auto& user : users) present.insert(user.pid);
    for (auto it = active.begin(); it != active.end();) {
        if (isMicrophoneOf(*it) && !present.contains(it->user->pid)) {
            CaptureSession ended = std::move(*it);
            // The erase returns the next session, so this branch must not advance the iterator or
            // one would be skipped.
            it = active.erase(it);
            ended.end = now;
            changes.push_back({CaptureChange::Kind::ended, std::move(ended)});
        } else {
            ++it;
        }
    }
}

void CaptureTracker::startMicrophones(const std::vector<CaptureUser>& users, Date now,
                                      std::vector<CaptureChange>& changes) {
    // Collected once before the loop and not extended in it, so the snapshot must list each
    // process once.
    std::unordered_set<std::int32_t> recording;
    for (const auto& session : active) {
        if (isMicrophoneOf(session)) recording.insert(session.user->pid);
    }
    for (const auto& user : users) {
        if (recording.contains(user.pid)) continue;
        active.push_back(
            CaptureSession::opened(UUID::random(), CaptureDevice::microphone, user, CaptureAttribution::exact, now));
        // The change holds its own copy, which later growth of `active` does not affect.
        changes.push_back({CaptureChange::Kind::started, active.back()});
    }
}

}  // namespace tolva
