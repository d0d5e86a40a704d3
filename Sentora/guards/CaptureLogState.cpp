/*
 * Presents camera and microphone sessions as rows for QML and carries out the remedies a user
 * picks for one of them. Rows are built anew at each read from the capture watch's live and ended
 * sessions, and rowsChanged tells QML when to read again. QML hands back a session's id as text,
 * which is looked up afresh for every confirmation or remedy. Results return through the outcome
 * signal, at once for quitting and blocking, through a callback for revoking.
 */
#include "guards/CaptureLogState.h"

#include "capture/CaptureActions.h"
#include "foundation/Calendar.h"
#include "foundation/Localization.h"
#include "guards/CaptureWatch.h"
#include "guards/DesktopPrograms.h"
#include "guards/GuardColors.h"
#include "kit/QtText.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

// Every port and protocol to anywhere, for good.
tolva::Rule denyAll(const tolva::AppIdentity& app, tolva::Date now) {
    // Each rule gets its own random id, while `now` comes from the caller so that all rules of one
    // block share a creation time. Only outbound traffic is matched.
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.app = app;
    rule.direction = tolva::Direction::outbound;
    rule.remote = tolva::RemoteMatcher::any();
    rule.port = std::nullopt;
    rule.proto = tolva::NetProto::any;
    rule.action = tolva::Action::deny;
    rule.lifetime = tolva::Lifetime::forever();
    rule.enabled = true;
    rule.createdAt = now;
    rule.note = tolva::localized("Blocked from the Camera & microphone log");
    return rule;
}

}  // namespace

// The match is exact and case-sensitive: "quit" gives an action, "Quit" gives none, and callers
// then do nothing.
std::optional<CaptureStopAction> captureStopAction(const QString& name) {
    if (name == QLatin1String("revoke")) return CaptureStopAction::revoke;
    if (name == QLatin1String("quit")) return CaptureStopAction::quit;
    if (name == QLatin1String("block")) return CaptureStopAction::block;
    return std::nullopt;
}

CaptureLogState::CaptureLogState(QObject* parent)
    : QObject(parent),
      find_(DesktopPrograms::find),
      launch_(DesktopPrograms::launch),
      locale_(tolva::Locale::current()),
      timeZone_(tolva::Calendar::current().timeZoneIdentifier()) {}

CaptureWatch* CaptureLogState::capture() const { return capture_; }
RuleStore* CaptureLogState::rules() const { return rules_; }
Scheduler* CaptureLogState::scheduler() const { return scheduler_; }

// Takes the first non-null watch and ignores later ones while it lives, so the rows are never
// connected to two watches at once.
void CaptureLogState::setCapture(CaptureWatch* capture) {
    if (capture_ || !capture) return;
    capture_ = capture;
    // A look that changes a live session's traffic, a session that ends, a clear: the rows follow.
    connect(capture, &CaptureWatch::activeChanged, this, &CaptureLogState::rowsChanged);
    connect(capture, &CaptureWatch::historyChanged, this, &CaptureLogState::rowsChanged);
    Q_EMIT servicesChanged();
    Q_EMIT rowsChanged();
}

void CaptureLogState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    // No rowsChanged here, unlike the other two services: rows don't read the rule store, only
    // block() does.
    Q_EMIT servicesChanged();
}

void CaptureLogState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    // The rows' detail text depends on the scheduler's clock, so rows made without it must be made
    // again.
    Q_EMIT rowsChanged();
}

void CaptureLogState::setDesktop(DesktopPrograms::Find find, DesktopPrograms::Launch launch) {
    find_ = std::move(find);
    launch_ = std::move(launch);
}

void CaptureLogState::setFormat(tolva::Locale locale, std::string timeZone) {
    locale_ = std::move(locale);
    timeZone_ = std::move(timeZone);
    Q_EMIT rowsChanged();
}

QVariantList CaptureLogState::rows() const {
    QVariantList rows;
    if (!capture_) return rows;
    // A live session lasts until the rows are made: they are made again at each change.
    const auto now = scheduler_ ? scheduler_->now() : tolva::Date{};
    // Live sessions come first: one live and two ended give three rows, the live one on top.
    for (const auto& session : capture_->active()) rows.push_back(row(session, now));
    for (const auto& session : capture_->history()) rows.push_back(row(session, now));
    return rows;
}

QVariantMap CaptureLogState::row(const tolva::CaptureSession& session, tolva::Date now) const {
    const bool camera = session.device == tolva::CaptureDevice::camera;
    return {
        {"id", text(session.id.uuidString())},
        {"device", camera ? QStringLiteral("camera") : QStringLiteral("microphone")},
        {"live", !session.end.has_value()},
        {"hasUser", session.user.has_value()},
        {"headline", text(CaptureRowTexts::headline(session))},
        {"detail", text(CaptureRowTexts::detailLine(session, now, timeZone_, locale_))},
        {"destinations", text(CaptureRowTexts::destinationsLine(session, locale_))},
        {"menuHelp", text(CaptureRowTexts::menuHelp(session))},
        {"revokeItem", text(CaptureRowTexts::revokeItem(session.device))},
        {"quitItem", text(CaptureRowTexts::quitItem(session))},
    };
}

bool CaptureLogState::hasHistory() const { return capture_ && !capture_->history().empty(); }

bool CaptureLogState::live() const { return capture_ && !capture_->active().empty(); }

QColor CaptureLogState::color() const { return live() ? GuardColors::amber() : GuardColors::green(); }

bool CaptureLogState::canOpenPrivacySettings() const {
    const auto command = tolva::CaptureActions::privacySettingsCommand(tolva::CaptureDevice::camera);
    // The empty check must come before front(), which is undefined on an empty vector. Only the
    // program is looked up, not its arguments.
    return find_ && !command.empty() && find_(command.front()).has_value();
}

// Returns a copy, so a caller can go on using the session after the watch's lists change. Text
// that isn't a UUID, or an id in neither list, gives none.
std::optional<tolva::CaptureSession> CaptureLogState::session(const QString& id) const {
    if (!capture_) return std::nullopt;
    const auto wanted = tolva::UUID::parse(id.toStdString());
    if (!wanted) return std::nullopt;
    // Holds pointers to the two lists so that neither is copied for the search.
    for (const auto* list : {&capture_->active(), &capture_->history()}) {
        for (const auto& each : *list) {
            if (each.id == *wanted) return each;
        }
    }
    return std::nullopt;
}

QVariantMap CaptureLogState::confirmation(const QString& sessionID, const QString& action) const {
    const auto shown = session(sessionID);
    const auto chosen = captureStopAction(action);
    // An empty map tells QML there is nothing to confirm, as when the session has left both lists
    // since the row was drawn.
    if (!shown || !chosen) return {};
    return {{"title", text(CaptureRowTexts::confirmTitle(*chosen, *shown))},
            {"message", text(CaptureRowTexts::confirmMessage(*chosen, *shown))},
            {"button", text(CaptureRowTexts::confirmButtonTitle(*chosen))}};
}

void CaptureLogState::perform(const QString& sessionID, const QString& action) {
    const auto shown = session(sessionID);
    const auto chosen = captureStopAction(action);
    // Returns without an outcome, so a caller can't count on one for an unknown session or action.
    if (!shown || !chosen || !shown->user || !capture_) return;
    switch (*chosen) {
        case CaptureStopAction::revoke: {
            // The answer may come after this object is destroyed; the weak pointer then drops it.
            // The lambda keeps its own copy of the session, since the success sentence needs it.
            QPointer<CaptureLogState> weak(this);
            const auto done = [weak, sessionID, ended = *shown](std::optional<std::string> failure) {
                if (weak) Q_EMIT weak->outcome(sessionID, text(failure.value_or(CaptureRowTexts::revoked(ended))));
            };
            capture_->revokePermission(*shown, done);
            return;
        }
        // quitApp's text is passed on if there is one; otherwise the outcome is empty.
        case CaptureStopAction::quit: Q_EMIT outcome(sessionID, text(capture_->quitApp(*shown).value_or(""))); return;
        case CaptureStopAction::block: Q_EMIT outcome(sessionID, text(block(*shown))); return;
    }
}

// One deny rule per app key the connection store has seen of the app; a rule that could not be
// stored is said, never covered by the success sentence.
std::string CaptureLogState::block(const tolva::CaptureSession& session) {
    const auto apps = capture_->identitiesOf(session);
    // Checked before the rule store, so an app with no known key gets this sentence even while no
    // rules are loaded.
    if (apps.empty()) return CaptureRowTexts::nothingToBlock(session);
    if (!rules_) return CaptureRowTexts::blockFailed(session, tolva::localized("the rules are not loaded"));
    const auto now = scheduler_ ? scheduler_->now() : tolva::Date{};
    for (const auto& app : apps) {
        // Stops at the first failure: with three keys and the second refused, the first rule stays
        // stored and the third isn't tried.
        if (const auto stored = rules_->upsert(denyAll(app, now)); !stored) {
            return CaptureRowTexts::blockFailed(session, stored.error());
        }
    }
    return CaptureRowTexts::blocked(session);
}

void CaptureLogState::openPrivacySettings(const QString& sessionID) {
    const auto shown = session(sessionID);
    if (!shown || !find_ || !launch_) return;
    // The session supplies the device, so camera and microphone can lead to different settings
    // pages.
    auto command = tolva::CaptureActions::privacySettingsCommand(shown->device);
    if (command.empty()) return;
    const auto program = find_(command.front());
    if (!program) return;
    // Launches the path that was found, keeping the command's arguments.
    command.front() = *program;
    launch_(command);
}

void CaptureLogState::clearHistory() {
    // Emits nothing itself; the rows hear of it through the watch's historyChanged, connected in
    // setCapture().
    if (capture_) capture_->clearHistory();
}

}  // namespace sentora
