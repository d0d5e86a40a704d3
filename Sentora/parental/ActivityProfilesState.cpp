/*
 * Translates between the activity manager and a QML card: the running session and the profiles go
 * out as maps of ready-to-show values, and the user's taps come back as calls on the manager. A
 * profile travels as its raw text and is parsed again on each way in. Starting takes two steps,
 * first tap and then startFor once a duration is chosen. No session state is kept here; the
 * manager's signals are passed on, so that the view reads it afresh.
 */
#include "parental/ActivityProfilesState.h"

#include <QDateTime>
#include <QLocale>

#include "activity/ActivityProfile.h"
#include "foundation/Localization.h"
#include "parental/ActivityManager.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

using tolva::ActivityProfile;

QString qt(const std::string& text) { return QString::fromStdString(text); }

const char* symbolOf(ActivityProfile profile) {
    switch (profile) {
        case ActivityProfile::schoolwork: return "graduationcap";
        case ActivityProfile::focus: return "moon.stars";
        case ActivityProfile::work: return "briefcase";
        case ActivityProfile::privateShopping: return "bag";
    }
    return "";
}

// Empty for text that names no profile; the callers then do nothing or return an empty string.
std::optional<ActivityProfile> parsed(const QString& profile) {
    return tolva::fromRawValue<ActivityProfile>(profile.toStdString());
}

QString endLine(const tolva::ActivitySession& session) {
    if (!session.end) return qt(tolva::localized("On until you stop it"));
    // The date counts seconds and Qt wants milliseconds, so 1.5 becomes 1500. The line shows the
    // local time of day without a date, even for an end after midnight.
    const auto end = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(session.end->secondsSince1970 * 1000));
    const auto time = QLocale().toString(end.time(), QLocale::ShortFormat);
    return qt(tolva::localizedFormat("On until %@", {time.toStdString()}));
}

}  // namespace

QColor ActivityProfilesState::tintOf(int profileIndex) {
    // The cast lets any number in; one that matches no profile ends at the white below.
    switch (static_cast<ActivityProfile>(profileIndex)) {
        case ActivityProfile::schoolwork: return {96, 165, 250};
        case ActivityProfile::focus: return {167, 139, 250};
        case ActivityProfile::work: return {45, 212, 191};
        case ActivityProfile::privateShopping: return {244, 114, 182};
    }
    return {255, 255, 255};
}

ActivityManager* ActivityProfilesState::activity() const { return activity_; }
Scheduler* ActivityProfilesState::scheduler() const { return scheduler_; }

void ActivityProfilesState::setActivity(ActivityManager* activity) {
    if (activity_ == activity) return;
    // Without this, a replaced manager that is still alive would go on refreshing the card.
    if (activity_) disconnect(activity_, nullptr, this, nullptr);
    activity_ = activity;
    if (activity_) {
        connect(activity_, &ActivityManager::sessionChanged, this, &ActivityProfilesState::sessionChanged);
        connect(activity_, &ActivityManager::focusShortcutsReadyChanged, this, &ActivityProfilesState::hintChanged);
    }
    // The session, the tiles and the hint all come from the manager, so all three signals go out,
    // after the new pointer is stored and connected.
    Q_EMIT servicesChanged();
    Q_EMIT sessionChanged();
    Q_EMIT hintChanged();
}

void ActivityProfilesState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ == scheduler) return;
    scheduler_ = scheduler;
    // The scheduler only supplies the clock for startFor, so neither the session nor the hint
    // needs a refresh.
    Q_EMIT servicesChanged();
}

QVariantMap ActivityProfilesState::session() const {
    // The pointer is a QPointer and turns null when the manager is destroyed; the card then reads
    // as having no session.
    if (!activity_ || !activity_->session()) return {};
    const auto& running = *activity_->session();
    return {{"symbol", symbolOf(running.profile)},
            {"tint", tintOf(static_cast<int>(running.profile))},
            {"title", qt(tolva::title(running.profile))},
            {"endLine", endLine(running)}};
}

QVariantList ActivityProfilesState::profiles() const {
    QVariantList tiles;
    for (const auto profile : tolva::allCases<ActivityProfile>()) {
        const auto raw = tolva::rawValue(profile);
        // Without a manager the tiles are still listed, just with none selected.
        const bool running = activity_ && activity_->session() && activity_->session()->profile == profile;
        // The raw text is a view, so its length is passed along instead of relying on a
        // terminating zero. The same text comes back as the argument of tap and startFor.
        tiles.append(QVariantMap{{"profile", QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))},
                                 {"symbol", symbolOf(profile)},
                                 {"tint", tintOf(static_cast<int>(profile))},
                                 {"title", qt(tolva::title(profile))},
                                 {"text", qt(tolva::summary(profile))},
                                 {"selected", running}});
    }
    return tiles;
}

// A missing manager counts as not ready, so the hint shows then too.
bool ActivityProfilesState::hintShown() const { return !activity_ || !activity_->focusShortcutsReady(); }

bool ActivityProfilesState::tap(const QString& profile) {
    const auto chosen = parsed(profile);
    if (!activity_ || !chosen) return false;
    // Only the running profile's own tile stops the session. Tapping another one leaves it running
    // while the dialog is open, so cancelling the dialog loses nothing.
    if (activity_->session() && activity_->session()->profile == *chosen) {
        activity_->stop();
        return false;
    }
    return true;
}

QString ActivityProfilesState::dialogTitle(const QString& profile) const {
    const auto chosen = parsed(profile);
    return chosen ? qt(tolva::localizedFormat("Start %@", {tolva::title(*chosen)})) : QString();
}

QString ActivityProfilesState::dialogMessage(const QString& profile) const {
    const auto chosen = parsed(profile);
    return chosen ? qt(tolva::summary(*chosen)) : QString();
}

void ActivityProfilesState::startFor(const QString& profile, double seconds) {
    const auto chosen = parsed(profile);
    if (!activity_ || !chosen) return;
    std::optional<tolva::Date> end;
    // With 3600 seconds at 14:00 the end is 15:00; zero or less leaves it empty, which means until
    // stopped. The scheduler's clock comes first, and the system's serves when none is set.
    if (seconds > 0) end = (scheduler_ ? scheduler_->now() : tolva::Date::now()).addingSeconds(seconds);
    activity_->start(*chosen, end);
}

void ActivityProfilesState::stop() {
    if (activity_) activity_->stop();
}

void ActivityProfilesState::refresh() {
    // The hint isn't touched here: it changes when the manager signals a new readiness.
    if (activity_) activity_->refreshFocusShortcuts();
}

void ActivityProfilesState::openShortcuts() {
    if (activity_) activity_->openShortcuts();
}

}  // namespace sentora
