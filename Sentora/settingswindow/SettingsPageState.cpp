/*
 * Gives the Settings page its values and carries the controls' changes back to the services
 * attached to it. Most getters keep no copy: they ask RuleStore or GeoUpdater at the moment of the
 * call and fall back to a plain value while that service is absent. A write goes through
 * SettingsBindings into RuleStore, whose change signals return here as settingsChanged, so the
 * page reads the getters again. The history count and its error text are the exception: they are
 * held here and move only through refreshLogCount and deleteHistory.
 */
#include "settingswindow/SettingsPageState.h"

#include "autopilot/Autopilot.h"
#include "database/TolvaDatabase.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "globe/GeoUpdater.h"
#include "kit/QtText.h"
#include "locale/Locale.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "settingswindow/ConnectionHistory.h"
#include "settingswindow/PromptDeadlineStepper.h"
#include "settingswindow/SettingsBindings.h"
#include "settingswindow/SettingsTexts.h"

namespace sentora {
namespace {}  // namespace

// ---- Services ----

void SettingsPageState::setRules(RuleStore* rules) {
    // The first store given stays for good. A second call or a null changes nothing, so the
    // connections below are made once and never point at a replaced store.
    if (rules_ || !rules) return;
    rules_ = rules;
    // Whoever changes the records (the control centre, the assistant, a place), the page follows.
    connect(rules, &RuleStore::filterSettingsChanged, this, &SettingsPageState::settingsChanged);
    connect(rules, &RuleStore::appSettingsChanged, this, &SettingsPageState::settingsChanged);
    Q_EMIT servicesChanged();
    Q_EMIT settingsChanged();
    // Until now the count could only be taken without a database. This comes last, so the page
    // already knows the store when historyChanged follows.
    refreshLogCount();
}

// No signal of the autopilot is watched: it is needed only in deleteHistory, for its memory.
void SettingsPageState::setAutopilot(Autopilot* autopilot) {
    if (autopilot_ || !autopilot) return;
    autopilot_ = autopilot;
    Q_EMIT servicesChanged();
}

void SettingsPageState::setGeoUpdater(GeoUpdater* updater) {
    if (geoUpdater_ || !updater) return;
    geoUpdater_ = updater;
    // A check that installs a database changes its status too: the database rows follow it.
    connect(updater, &GeoUpdater::statusChanged, this, &SettingsPageState::geoChanged);
    Q_EMIT servicesChanged();
    Q_EMIT geoChanged();
}

void SettingsPageState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    // The "last checked" sentence measures from the scheduler's clock, so it has to be read again
    // once there is one.
    Q_EMIT geoChanged();
}

// ---- What the sections show ----

QString SettingsPageState::securityLevel() const {
    // Without a store the backdrop shows the home level, as there is no empty level to return.
    const auto level = rules_ ? rules_->filterSettings().securityLevel : tolva::SecurityLevel::home;
    return text(std::string(tolva::rawValue(level)));
}

bool SettingsPageState::alert() const { return rules_ && rules_->filterSettings().killSwitch; }

bool SettingsPageState::promptsEnabled() const { return rules_ && rules_->filterSettings().promptsEnabled; }

bool SettingsPageState::defaultAllow() const { return rules_ && rules_->filterSettings().defaultAllow; }

QString SettingsPageState::deadlineDetail() const {
    return rules_ ? text(SettingsTexts::deadlineDetail(rules_->filterSettings().promptDeadline)) : QString();
}

QString SettingsPageState::deadlineLabel() const {
    return rules_ ? text(SettingsTexts::deadlineLabel(rules_->filterSettings().promptDeadline)) : QString();
}

QString SettingsPageState::deadlineHeldNote() const {
    return rules_ ? text(SettingsTexts::deadlineHeldNote(rules_->filterSettings().promptDeadline)) : QString();
}

bool SettingsPageState::canIncreaseDeadline() const {
    // Both arrows ask the stepper about the stored value, not the held one. At 600 the increase is
    // off, and at 10 the decrease is off.
    return rules_ && PromptDeadlineStepper::canIncrease(rules_->filterSettings().promptDeadline);
}

bool SettingsPageState::canDecreaseDeadline() const {
    return rules_ && PromptDeadlineStepper::canDecrease(rules_->filterSettings().promptDeadline);
}

bool SettingsPageState::allowPlatformBinaries() const {
    return rules_ && rules_->filterSettings().allowPlatformBinaries;
}

bool SettingsPageState::showRatesInMenuBar() const { return rules_ && rules_->appSettings().showRatesInMenuBar; }

bool SettingsPageState::autoRotate() const { return rules_ && rules_->appSettings().autoRotate; }

bool SettingsPageState::geoUpdates() const { return rules_ && rules_->appSettings().geoUpdates; }

bool SettingsPageState::reverseLookups() const { return rules_ && rules_->appSettings().reverseLookups; }

bool SettingsPageState::hasCityDatabase() const { return geoUpdater_ && geoUpdater_->hasCityDatabase(); }

QString SettingsPageState::cityDatabaseMonth() const {
    if (!geoUpdater_) return {};
    // An updater without a city build time gives no month, which becomes an empty string here, the
    // same as having no updater.
    return text(
        SettingsTexts::countryDatabaseMonth(geoUpdater_->cityBuildEpoch(), tolva::Locale::current()).value_or(""));
}

QString SettingsPageState::countryDatabaseStatus() const {
    if (!geoUpdater_) return {};
    // The system date stands in until a scheduler is attached, so the updater alone is enough to
    // build the sentence.
    const auto now = scheduler_ ? scheduler_->now() : tolva::Date::now();
    return text(SettingsTexts::countryDatabaseStatus(geoUpdater_->status(), geoUpdater_->lastCheck(), now,
                                                     tolva::Locale::current()));
}

bool SettingsPageState::checking() const {
    return geoUpdater_ && geoUpdater_->status().state == GeoUpdater::Status::State::checking;
}

bool SettingsPageState::flowLogEnabled() const { return rules_ && rules_->appSettings().flowLogEnabled; }

QString SettingsPageState::savedConnections() const {
    return text(SettingsTexts::savedConnections(logCount_, tolva::Locale::current()));
}

// Needs no attached service, which lets the property be declared CONSTANT.
QString SettingsPageState::databasePath() const { return text(ConnectionHistory::databasePath()); }

// ---- What the controls do ----

void SettingsPageState::setPromptsEnabled(bool on) {
    if (rules_) SettingsBindings::writeFilter(*rules_, &tolva::FilterSettings::promptsEnabled, on);
}

void SettingsPageState::setDefaultAllow(bool allow) {
    if (rules_) SettingsBindings::writeFilter(*rules_, &tolva::FilterSettings::defaultAllow, allow);
}

void SettingsPageState::increaseDeadline() {
    // The next value is worked out from the stored one on each press: 60 becomes 70, while 595
    // gives 605 and is clamped to 600.
    if (rules_) setDeadline(PromptDeadlineStepper::increased(rules_->filterSettings().promptDeadline));
}

void SettingsPageState::decreaseDeadline() {
    // A stored 700 gives 690 and is clamped to 600, so one press brings an oversized value back
    // into range.
    if (rules_) setDeadline(PromptDeadlineStepper::decreased(rules_->filterSettings().promptDeadline));
}

// Uses rules_ without a check, so a caller must have made sure of it first, as both steppers do.
void SettingsPageState::setDeadline(double seconds) {
    SettingsBindings::writeFilter(*rules_, &tolva::FilterSettings::promptDeadline, seconds);
}

void SettingsPageState::setAllowPlatformBinaries(bool on) {
    if (rules_) SettingsBindings::writeFilter(*rules_, &tolva::FilterSettings::allowPlatformBinaries, on);
}

void SettingsPageState::setShowRatesInMenuBar(bool on) {
    // An application setting takes writeApp rather than writeFilter; the two edit different
    // records of the store.
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::showRatesInMenuBar, on);
}

void SettingsPageState::setAutoRotate(bool on) {
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::autoRotate, on);
}

void SettingsPageState::setFlowLogEnabled(bool on) {
    if (rules_) SettingsBindings::writeApp(*rules_, &AppSettings::flowLogEnabled, on);
}

void SettingsPageState::checkNow() {
    // The callback is empty because the result reaches the page through statusChanged, connected
    // in setGeoUpdater. Asking checking() first keeps a repeated click from starting a second
    // check.
    if (geoUpdater_ && !checking()) geoUpdater_->check([] {});
}

void SettingsPageState::refreshLogCount() {
    // The history object lives for this one call. Counting passes no assistant memory; only
    // deleteHistory hands that over.
    const auto count = ConnectionHistory(rules_ ? rules_->db().get() : nullptr, nullptr).count();
    // An unchanged count sends no signal, so calling this each time the page appears costs no
    // redraw.
    if (count == logCount_) return;
    logCount_ = count;
    Q_EMIT historyChanged();
}

void SettingsPageState::deleteHistory() {
    // The assistant's memory goes along so that its index of hosts can be erased together with the
    // connections. Without an autopilot it is null.
    ConnectionHistory history(rules_ ? rules_->db().get() : nullptr, autopilot_ ? autopilot_->memory() : nullptr);
    const bool erased = history.erase();
    // After a failure the count is read again, because part of the history may be gone: the page
    // then shows what remains instead of the old number.
    logCount_ = erased ? 0 : history.count();
    // A successful run also clears the message left by an earlier failed one.
    historyError_ = erased ? QString() : text(tolva::localized("Part of the history could not be deleted."));
    // Sent even when the count is the same, since the error text may have changed alone.
    Q_EMIT historyChanged();
}

}  // namespace sentora
