#pragma once

namespace sentora {

// Timed activity sessions (focus, sleep, ...).
class ActivityManager {
public:
    virtual ~ActivityManager() = default;

    // Continues a session that was running when the application quit.
    virtual void resume() = 0;
    // Whether a session holds the rules now; places switch nothing while one does.
    virtual bool isActive() const { return false; }
};

}  // namespace sentora
