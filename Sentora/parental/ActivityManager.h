#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>

#include "activity/ActivitySession.h"
#include "foundation/Date.h"

namespace sentora {

// Timed activity sessions: a profile's block rules and settings for a while, then everything
// put back.
class ActivityManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the activity sessions: model.activity")

public:
    // Continues a session that was running when the application quit.
    virtual void resume() = 0;

    virtual const std::optional<tolva::ActivitySession>& session() const {
        static const std::optional<tolva::ActivitySession> none;
        return none;
    }
    // Whether a session holds the rules now; places switch nothing while one does.
    bool isActive() const { return session().has_value(); }
    // Both of the user's do-not-disturb programs are there to be run.
    virtual bool focusShortcutsReady() const { return false; }
    // Starts `profile` until `end` (none: until stopped), ending a running session first.
    virtual void start(tolva::ActivityProfile profile, std::optional<tolva::Date> end) {
        (void)profile;
        (void)end;
    }
    virtual void stop() {}
    virtual void refreshFocusShortcuts() {}
    // Shows the user where the do-not-disturb programs go.
    virtual void openShortcuts() {}

Q_SIGNALS:
    void sessionChanged();
    void focusShortcutsReadyChanged();
};

}  // namespace sentora
