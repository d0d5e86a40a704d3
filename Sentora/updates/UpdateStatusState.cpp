/*
 * Keeps two view states in step with an updater. Both follow the same path: a setter or an
 * updater's signal leads to refresh, which reads the updater's status anew, compares the result
 * with the stored one and signals only on a difference. User actions go the other way, to the
 * updater, and their effect comes back through its signals.
 */
#include "updates/UpdateStatusState.h"

#include "locale/Locale.h"

namespace sentora {

void UpdateStatusState::setUpdater(AppUpdater* updater) {
    if (updater == updater_) return;
    // Without this the previous updater would go on triggering refreshes, and setting it again
    // later would connect it twice.
    if (updater_) disconnect(updater_, nullptr, this, nullptr);
    updater_ = updater;
    if (updater_) {
        connect(updater_, &AppUpdater::statusChanged, this, &UpdateStatusState::refresh);
        connect(updater_, &AppUpdater::lastCheckChanged, this, &UpdateStatusState::refresh);
    }
    Q_EMIT servicesChanged();
    refresh();
}

void UpdateStatusState::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    refresh();
}

void UpdateStatusState::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_) return;
    reduceMotion_ = reduce;
    const auto before = look_;
    refresh();
    // The reduceMotion property shares lookChanged, so its change must be signalled even when the
    // look stays the same. While idle, refresh is silent and the signal comes from here; during a
    // check the shimmer flips, refresh has already signalled, and this is skipped.
    if (look_ == before) Q_EMIT lookChanged();
}

void UpdateStatusState::refresh() {
    UpdateStatusLook look;
    if (updater_) {
        // Without a scheduler the system clock stands in.
        const UpdateStatusInputs inputs{.status = updater_->status(),
                                        .lastCheck = updater_->lastCheck(),
                                        .now = scheduler_ ? scheduler_->now() : tolva::Date::now(),
                                        .running = updater_->runningVersion(),
                                        .configured = updater_->isConfigured(),
                                        .reduceMotion = reduceMotion_};
        look = updateStatusLook(inputs, tolva::Locale::current());
    }
    if (look == look_) return;
    look_ = std::move(look);
    Q_EMIT lookChanged();
}

void UpdateStatusState::check() {
    // The callback does nothing, as the outcome arrives through statusChanged, but it must be
    // callable: StillAppUpdater calls it without testing it.
    if (updater_ && look_.buttonEnabled) updater_->check([] {});
}

void UpdatesState::setUpdater(AppUpdater* updater) {
    if (updater == updater_) return;
    if (updater_) disconnect(updater_, nullptr, this, nullptr);
    updater_ = updater;
    if (updater_) {
        connect(updater_, &AppUpdater::statusChanged, this, &UpdatesState::refresh);
        connect(updater_, &AppUpdater::modeChanged, this, &UpdatesState::modeChanged);
    }
    Q_EMIT updaterChanged();
    // The value of automatic is read from the updater, so a new updater may change it.
    Q_EMIT modeChanged();
    refresh();
}

QString UpdatesState::headline() const {
    return release_ ? QString::fromStdString(releaseHeadline(*release_, kind_)) : QString();
}

QString UpdatesState::notes() const { return release_ ? QString::fromStdString(release_->notes) : QString(); }

bool UpdatesState::automatic() const { return !updater_ || updater_->mode() == tolva::UpdateCheck::Mode::automatic; }

void UpdatesState::setAutomatic(bool automatic) {
    // No signal is sent here; modeChanged is passed on from the updater when it reports the
    // change.
    if (updater_) updater_->setMode(automatic ? tolva::UpdateCheck::Mode::automatic : tolva::UpdateCheck::Mode::manual);
}

void UpdatesState::refresh() {
    std::optional<tolva::AppRelease> release;
    // Same as the field's initial value, so a refresh that finds no offer, following one that
    // found none, stays silent.
    auto kind = tolva::AppVersion::Kind::fix;
    if (updater_) {
        const auto status = updater_->status();
        // Any other state, such as downloading or failed, withdraws the offer.
        if (status.state == UpdateStatus::State::available && status.release) {
            release = status.release;
            kind = status.kind;
        }
    }
    if (release == release_ && kind == kind_) return;
    release_ = std::move(release);
    kind_ = kind;
    Q_EMIT offerChanged();
}

void UpdatesState::download() {
    if (updater_ && release_) updater_->download(*release_);
}

}  // namespace sentora
