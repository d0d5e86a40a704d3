/*
 * Runs the step-by-step setup guide: it reads the checks through a SetupHost, derives the cards
 * and texts from them, and opens one step at a time. The host is either passed in or built here
 * once firewall, rules and scheduler have all been set. While the guide is on screen, pass()
 * repeats through the scheduler, refreshing the checks and letting updateStep open the first
 * unfinished step or schedule a move onward. A step the user picks holds that back until it is
 * done.
 */
#include "setup/GuidedSetup.h"

#include <QCoreApplication>
#include <algorithm>

#include "foundation/Localization.h"
#include "kit/QtText.h"
#include "setup/FirewallSetupHost.h"
#include "setup/SetupHost.h"

namespace sentora {

// setShowHow casts a plain number to SetupStep, so the enum offered to QML must keep the same
// values as the internal one.
static_assert(GuidedSetup::Filter == static_cast<int>(SetupStep::filter));
static_assert(GuidedSetup::Failed == static_cast<int>(SetupStepState::failed));

namespace {

QString localizedText(std::string_view key) { return text(tolva::localized(key)); }

QString failureOf(const Check& check) { return check.kind() == Check::Kind::failed ? check.displayText() : QString(); }

bool isOK(const Check& check) { return check.kind() == Check::Kind::ok; }

}  // namespace

GuidedSetup::GuidedSetup(QObject* parent) : QObject(parent) {}

// The host is only borrowed here and has to outlive the guide; ownedHost_ stays empty.
GuidedSetup::GuidedSetup(SetupHost& host, Scheduler& scheduler, bool embedded, QObject* parent)
    : QObject(parent), embedded_(embedded) {
    attach(host, scheduler);
}

GuidedSetup::~GuidedSetup() {
    // The scheduled tasks and the host's callback all capture this, so they are cut before the
    // members go. An owned host still exists at this point.
    loop_.cancel();
    for (auto& task : advances_) task.cancel();
    if (host_) host_->onChange = nullptr;
}

void GuidedSetup::attach(SetupHost& host, Scheduler& scheduler) {
    host_ = &host;
    scheduler_ = &scheduler;
    host.onChange = [this] { Q_EMIT changed(); };
}

void GuidedSetup::setFirewall(Firewall* firewall) {
    if (firewall_ || !firewall) return;
    firewall_ = firewall;
    attachServices();
}

void GuidedSetup::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    attachServices();
}

void GuidedSetup::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    attachServices();
}

void GuidedSetup::attachServices() {
    Q_EMIT servicesChanged();
    // The setters may come in any order, and whichever is last gets past this test. An existing
    // host ends it too, so a second one is never built over the first.
    if (!firewall_ || !rules_ || !scheduler_ || host_) return;
    ownedHost_ =
        std::make_unique<FirewallSetupHost>(*firewall_, *rules_, QCoreApplication::applicationFilePath().toStdString());
    // Attaching comes before changed(), so whoever reads the cards on that signal already finds
    // the host.
    attach(*ownedHost_, *scheduler_);
    Q_EMIT changed();
}

void GuidedSetup::setEmbedded(bool embedded) {
    if (embedded_ == embedded) return;
    embedded_ = embedded;
    Q_EMIT changed();
}

void GuidedSetup::setSnapshot(bool snapshot) {
    if (snapshot_ == snapshot) return;
    snapshot_ = snapshot;
    Q_EMIT changed();
}

SetupInputs GuidedSetup::inputs() const {
    // Before a host is attached the cards are worked out from default inputs, which lets every
    // getter be called at any time.
    if (!host_) return {};
    return {host_->installed(), host_->extensionCheck(), host_->filterCheck()};
}

// ---- The cards ----

SetupStepState GuidedSetup::state(SetupStep step) const {
    const auto now = inputs();
    switch (step) {
        // Location has no check that can fail or run, only installed or not, so it uses two
        // states.
        case SetupStep::location: return isDone(step, now) ? SetupStepState::done : SetupStepState::toDo;
        case SetupStep::extensionStep: return stepState(step, now.extension, false, expanded_, now);
        // The filter step is also told whether the extension is still not ok, because it depends
        // on it. The extension step passes false there.
        case SetupStep::filter: return stepState(step, now.filter, !isOK(now.extension), expanded_, now);
    }
    return SetupStepState::toDo;
}

QString GuidedSetup::locationSentence() const {
    if (isDone(SetupStep::location, inputs())) return localizedText("Vigila runs from where it is installed.");
    return text(
        tolva::localizedFormat("The filter only answers the Vigila installed in %@. This copy runs from "
                               "somewhere else.",
                               {SENTORA_INSTALL_PREFIX}));
}

QString GuidedSetup::extensionSentence() const {
    if (isOK(inputs().extension)) return localizedText("Done. Vigila can see which app connects where.");
    return localizedText("Starting the Sentora filter service lets Vigila see which app connects where.");
}

QString GuidedSetup::filterSentence() const {
    if (isDone(SetupStep::filter, inputs())) return localizedText("Protection is on.");
    return localizedText("One click turns the filter on. From then on Vigila asks before an unknown app connects.");
}

QString GuidedSetup::extensionFailure() const { return failureOf(inputs().extension); }
QString GuidedSetup::filterFailure() const { return failureOf(inputs().filter); }
QString GuidedSetup::programFolder() const { return host_ ? text(host_->programFolder()) : QString(); }
bool GuidedSetup::turnOnEnabled() const { return isOK(inputs().extension); }

// ---- Progress and footer ----

tolva::SetupProgress GuidedSetup::progress() const { return setupProgress(inputs()); }
QString GuidedSetup::progressTitle() const { return text(progress().title()); }
QString GuidedSetup::progressDetail() const { return text(progress().detail()); }

// Hidden only when the guide is embedded and onboarding is finished; a guide in its own window
// keeps its footer.
bool GuidedSetup::showFooter() const { return !(embedded_ && host_ && host_->onboardingDone()); }

QString GuidedSetup::finishLabel() const {
    return complete() ? localizedText("Start Using Vigila") : localizedText("Finish Later");
}

// ---- The loop ----

void GuidedSetup::appeared() {
    if (!host_) return;
    // The welcome is for a first run in a window of its own, so it is skipped when embedded or
    // already onboarded.
    if ((embedded_ || host_->onboardingDone()) && showWelcome_) {
        showWelcome_ = false;
        Q_EMIT changed();
    }
    // A snapshot opens the right step once, without refreshing the checks or starting the loop.
    if (snapshot_) return updateStep();
    // Appearing again while a pass is scheduled must not start a second loop beside the first.
    if (!loop_.isPending()) pass();
}

// Stops only the loop. An advance already scheduled still runs and tests the state for itself.
void GuidedSetup::disappeared() { loop_.cancel(); }

// Needs host_ and scheduler_, which attach sets together; appeared tests the host before the first
// pass. Each pass schedules the next, so cancelling loop_ ends the chain.
void GuidedSetup::pass() {
    host_->refreshChecks();
    updateStep();
    loop_ = scheduler_->after(checkInterval, [this] { pass(); });
}

void GuidedSetup::updateStep() {
    // With nothing open, a step is opened only if the user has not chosen. Someone who closed a
    // card would otherwise see it reopen at the next pass.
    if (!expanded_ && !userPicked_) return setExpanded(firstOpenStep(inputs()));
    if (!expanded_ || !isDone(*expanded_, inputs())) return;
    // Each pass that finds the open step done adds another advance, so finished tasks are dropped
    // first to keep the list short.
    std::erase_if(advances_, [](const ScheduledTask& task) { return !task.isPending(); });
    advances_.push_back(scheduler_->after(advanceDelay, [this] { advance(); }));
}

void GuidedSetup::advance() {
    const auto now = inputs();
    // Tested again because the delay leaves time for the user to open another step or for a check
    // to change. It also makes surplus advances harmless: once the first has moved to an
    // unfinished step, the rest return here.
    if (!expanded_ || !isDone(*expanded_, now)) return;
    // The user's choice has served its purpose once that step is done, so automatic opening takes
    // over again.
    userPicked_ = false;
    setExpanded(firstOpenStep(now));
}

void GuidedSetup::setExpanded(std::optional<SetupStep> step) {
    if (expanded_ == step) return;
    expanded_ = step;
    Q_EMIT changed();
}

void GuidedSetup::setShowHow(int step, bool open) {
    // Numbers outside the enum are ignored before the cast; Filter is the last step.
    if (step < 0 || step > Filter) return;
    // Closing a card counts as a choice as well, which is what keeps updateStep from opening one.
    userPicked_ = true;
    const auto chosen = static_cast<SetupStep>(step);
    setExpanded(open ? std::optional(chosen) : std::nullopt);
}

// ---- Actions ----

void GuidedSetup::getStarted() {
    if (!showWelcome_) return;
    showWelcome_ = false;
    Q_EMIT changed();
}

void GuidedSetup::startFilterService() {
    if (host_) host_->activateFilterService();
}

void GuidedSetup::turnOn() {
    // Repeats the button's condition, so a call from elsewhere cannot turn the filter on before
    // the extension is ok.
    if (host_ && turnOnEnabled()) host_->enableFilter();
}

void GuidedSetup::finish() {
    if (!host_) return;
    // Onboarding is stored before the window is asked to close. An embedded guide has no window to
    // dismiss and loses its footer instead.
    host_->finishOnboarding();
    if (!embedded_) Q_EMIT dismissRequested();
}

}  // namespace sentora
