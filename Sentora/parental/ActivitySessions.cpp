/*
 * Runs one activity session at a time against the rule store: start() copies the settings it is
 * about to change into the session, applies the profile, and stop() writes the copies back. The
 * session lives in session_ and is mirrored under storedKey, which the constructor reads. start()
 * arms no timer, so resume() has to be called once for end times to be watched. Focus programs and
 * the look for them go to the background worker, whose answers are checked against alive_ before
 * they touch the object.
 */
#include "parental/ActivitySessions.h"

#include <spdlog/spdlog.h>

#include <unistd.h>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <set>

#include "Log.h"
#include "json/JSON.h"
#include "rulelist/RuleDedupe.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

// A folder can pass the X_OK test too, so the regular-file test comes first. It follows links, so
// a link to a program counts, and with the error code a missing path gives false instead of
// throwing.
bool isProgram(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// Being a set, the result ignores order and repeats: two lists holding the same rules in a
// different order compare equal.
std::set<std::string> dedupeKeys(const std::vector<tolva::Rule>& rules) {
    std::set<std::string> keys;
    for (const auto& rule : rules) keys.insert(tolva::RuleDedupe::key(rule));
    return keys;
}

}  // namespace

// rules_ is declared before setup_, so setup.rules is read before setup is moved from.
ActivitySessions::ActivitySessions(Scheduler& scheduler, Setup setup, QObject* parent)
    : scheduler_(scheduler), rules_(setup.rules), setup_(std::move(setup)) {
    setParent(parent);
    load();
}

// alive_ is declared last and so destroyed first; background answers that arrive later find their
// weak pointer expired.
ActivitySessions::~ActivitySessions() {
    if (endWatch_) endWatch_->cancel();
}

std::filesystem::path ActivitySessions::standardFocusFolder() {
    return std::filesystem::path(
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
           "Sentora" / "focus";
}

void ActivitySessions::load() {
    if (!setup_.defaults) return;
    const auto stored = setup_.defaults->value(storedKey).toByteArray();
    if (stored.isEmpty()) return;
    auto decoded = tolva::JSON::decode<tolva::ActivitySession>(
        std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), static_cast<std::size_t>(stored.size())));
    if (decoded) {
        session_ = std::move(*decoded);
        return;
    }
    // Kept aside: the next save removes the stored key, and the user's session must not go with it.
    tolva::platform::logger("activity")->warn("the stored activity session cannot be read; it is kept aside");
    setup_.defaults->setValue(unreadableKey, stored);
}

void ActivitySessions::save() {
    if (!setup_.defaults) return;
    // No session gives empty bytes, which removes the key. The value written is session_ as it
    // stands, so callers set it before they save.
    const auto bytes = session_ ? tolva::JSON::encode(*session_) : tolva::JSON::Bytes{};
    if (bytes.empty()) {
        setup_.defaults->remove(storedKey);
    } else {
        setup_.defaults->setValue(
            storedKey, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
}

void ActivitySessions::setSession(std::optional<tolva::ActivitySession> session) {
    if (session_ == session) return;
    session_ = std::move(session);
    Q_EMIT sessionChanged();
}

void ActivitySessions::resume() {
    // A second call replaces the loop, so two never watch the same session.
    if (endWatch_) endWatch_->cancel();
    std::weak_ptr<bool> alive = alive_;
    // The first look comes at once: a session whose end passed while the program was closed ends now.
    endWatch_ = PeriodicLoop::start(scheduler_, 0, endCheckPeriod, [this, alive] {
        // alive is tested first because session_ and scheduler_ can be read only while this object
        // exists.
        if (!alive.expired() && session_ && session_->hasEnded(scheduler_.now())) stop();
    });
    refreshFocusShortcuts();
}

void ActivitySessions::start(tolva::ActivityProfile profile, std::optional<tolva::Date> end) {
    if (!rules_) return;
    // The running session is ended before the snapshot below. If the user had the autopilot off
    // and a focus session turned it on, a snapshot taken without this would remember "on", and the
    // last stop() would leave it on.
    if (session_) stop();
    const auto& filter = rules_->filterSettings();
    // Taken before installRules() and switchProfile() change anything. stop() writes these values
    // back whatever happened meanwhile, so changes the user makes to them during a session are
    // undone too.
    tolva::ActivitySession session{.profile = profile,
                                   .start = scheduler_.now(),
                                   .end = end,
                                   .previousProfile = filter.activeProfile,
                                   .previousAutopilot = rules_->appSettings().autopilot,
                                   .previousPromptsEnabled = filter.promptsEnabled,
                                   .previousDefaultAllow = filter.defaultAllow};
    // The rules go in before the switch, so the profile already has them when it becomes the
    // active one.
    installRules(profile);
    const auto key = tolva::key(profile);
    if (rules_->filterSettings().activeProfile != key) rules_->switchProfile(key);
    if (profile != tolva::ActivityProfile::privateShopping) {
        auto app = rules_->appSettings();
        app.autopilot = true;
        rules_->applyAppSettings(std::move(app));
        // Read again after the switch: the whole struct is applied, and a copy made earlier would
        // carry the former activeProfile.
        auto settings = rules_->filterSettings();
        settings.promptsEnabled = true;
        rules_->applyFilterSettings(std::move(settings));
    }
    // Readiness is what the last refreshFocusShortcuts() found, false until its first answer. The
    // flag is stored with the session, so stop() runs the off program just for sessions that ran
    // the on program, even after a restart.
    if (tolva::usesFocusShortcut(profile) && focusShortcutsReady_) {
        session.ranFocusShortcut = true;
        run(focusOn);
    }
    setSession(std::move(session));
    save();
    tolva::platform::logger("activity")->info("activity started: {}", tolva::rawValue(profile));
}

void ActivitySessions::stop() {
    // Without a rule store nothing can be put back, so the session is kept, in memory and in the
    // settings.
    if (!session_ || !rules_) return;
    // A copy, because setSession() below clears session_ while the log line still needs the
    // profile.
    const auto ended = *session_;
    // The profile goes back first; the settings are then read, changed and applied on top of it.
    rules_->switchProfile(ended.previousProfile);
    auto app = rules_->appSettings();
    app.autopilot = ended.previousAutopilot;
    rules_->applyAppSettings(std::move(app));
    auto settings = rules_->filterSettings();
    settings.defaultAllow = ended.previousDefaultAllow;
    settings.promptsEnabled = ended.previousPromptsEnabled;
    rules_->applyFilterSettings(std::move(settings));
    if (ended.ranFocusShortcut) run(focusOff);
    setSession(std::nullopt);
    save();
    tolva::platform::logger("activity")->info("activity ended: {}", tolva::rawValue(ended.profile));
}

// Replaces the profile's stored rules as a whole, and only when they differ. With A and B stored,
// a fresh B and A changes nothing; a fresh A and C deletes both stored rules and adds A and C
// anew.
void ActivitySessions::installRules(tolva::ActivityProfile profile) {
    const auto key = tolva::key(profile);
    auto fresh = tolva::rules(profile, scheduler_.now());
    std::vector<tolva::Rule> stored;
    std::ranges::copy_if(rules_->rules(), std::back_inserter(stored),
                         [&](const tolva::Rule& rule) { return rule.profile == key; });
    // The same rules stored before stay as they are, with their identifiers and dates.
    if (dedupeKeys(stored) == dedupeKeys(fresh)) return;
    if (!stored.empty()) {
        std::set<tolva::UUID> ids;
        for (const auto& rule : stored) ids.insert(rule.id);
        rules_->deleteRules(ids);
    }
    rules_->addRules(fresh);
}

void ActivitySessions::run(const char* program) {
    if (!setup_.runProgram || !setup_.background) return;
    // The job holds its own copies of the function and the path, so it can outlast this object.
    // The returned true just gives the ignored callback a value.
    setup_.background->run(
        [run = setup_.runProgram, file = setup_.focusFolder / program] {
            run(file);
            return true;
        },
        [](bool) {});
}

// Both programs must be there, since a session that ran the first needs the second at its end.
// With no background worker the check is made at once on the calling thread.
void ActivitySessions::refreshFocusShortcuts() {
    const auto ready = [folder = setup_.focusFolder] {
        return isProgram(folder / focusOn) && isProgram(folder / focusOff);
    };
    std::weak_ptr<bool> alive = alive_;
    auto back = [this, alive](bool found) {
        if (alive.expired() || focusShortcutsReady_ == found) return;
        focusShortcutsReady_ = found;
        Q_EMIT focusShortcutsReadyChanged();
    };
    if (setup_.background) {
        setup_.background->run(ready, back);
    } else {
        back(ready());
    }
}

void ActivitySessions::openShortcuts() {
    std::error_code error;
    // Makes the folder on first use so that there is something to open. An existing folder is left
    // alone, and a failure does not throw.
    std::filesystem::create_directories(setup_.focusFolder, error);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(setup_.focusFolder.string())));
}

}  // namespace sentora
