#pragma once

#include <QPointer>
#include <QSettings>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "parental/ActivityManager.h"

namespace sentora {

class BackgroundWork;
class PeriodicLoop;
class RuleStore;
class Scheduler;

// The activity sessions the user or the assistant starts. A start installs the profile's rules
// (kept, inert, when it ends), makes the profile the active one, turns the autopilot and the
// prompts on (not for private shopping) and, for focus and work, runs the user's "Vigila Focus
// On" program; the session remembers what it changed, and its end, by the user or because its
// end time passed (checked every 20 s), puts that back and runs "Vigila Focus Off". A running
// session outlives a restart. GUI thread only.
class ActivitySessions final : public ActivityManager {
public:
    static constexpr double endCheckPeriod = 20;
    static constexpr auto storedKey = "activitySession";
    // Where a stored session that does not read is kept aside, so that nothing writes over it.
    static constexpr auto unreadableKey = "activitySession.unreadable";
    static constexpr auto focusOn = "Vigila Focus On";
    static constexpr auto focusOff = "Vigila Focus Off";

    struct Setup {
        RuleStore* rules = nullptr;  // may go first: then nothing starts or stops
        std::shared_ptr<QSettings> defaults;
        // The folder of the user's two do-not-disturb programs.
        std::filesystem::path focusFolder;
        // Runs a program without a shell, both pipes drained, killed after 10 s; away from the GUI thread.
        std::function<void(const std::filesystem::path&)> runProgram;
        BackgroundWork* background = nullptr;
    };

    ActivitySessions(Scheduler& scheduler, Setup setup, QObject* parent = nullptr);
    ~ActivitySessions() override;

    // "$XDG_CONFIG_HOME/Sentora/focus".
    static std::filesystem::path standardFocusFolder();

    // ActivityManager
    void resume() override;
    const std::optional<tolva::ActivitySession>& session() const override { return session_; }
    bool focusShortcutsReady() const override { return focusShortcutsReady_; }
    void start(tolva::ActivityProfile profile, std::optional<tolva::Date> end) override;
    void stop() override;
    void refreshFocusShortcuts() override;
    void openShortcuts() override;

private:
    void load();
    void save();
    void installRules(tolva::ActivityProfile profile);
    void run(const char* program);
    void setSession(std::optional<tolva::ActivitySession> session);

    Scheduler& scheduler_;
    QPointer<RuleStore> rules_;
    Setup setup_;
    std::optional<tolva::ActivitySession> session_;
    bool focusShortcutsReady_ = false;
    std::shared_ptr<PeriodicLoop> endWatch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sentora
