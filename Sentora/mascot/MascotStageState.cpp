/*
 * Decides which 3D figure a stage shows and feeds traffic changes into its moods. Picture,
 * snapshot mode, the off switch and failed models all go through chooseModel, whose result also
 * decides whether traffic changes are acted on. The moods exist once both the connection store and
 * the scheduler are set, in either order. Until then the mood getters give their empty values.
 */
#include "mascot/MascotStageState.h"

#include <QSettings>

#include "connections/ConnectionStore.h"
#include "mascot/MascotModels.h"
#include "mascot/MascotMoods.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

std::set<std::string> surgeKeys(const ConnectionStore& store) {
    std::set<std::string> keys;
    for (const auto& [country, surge] : store.uploadSurges()) keys.insert(country);
    return keys;
}

double totalLiveRate(const ConnectionStore& store) {
    double total = 0;
    for (const auto& [key, destination] : store.destinations()) {
        // A destination without a live rate counts as zero.
        if (destination.activity.liveRate)
            total += destination.activity.liveRate->in + destination.activity.liveRate->out;
    }
    return total;
}

}  // namespace

MascotStageState::MascotStageState(QObject* parent)
    : QObject(parent), figuresDisabled_(QSettings().value(QStringLiteral("mascot3DDisabled"), false).toBool()) {}

MascotStageState::~MascotStageState() = default;

void MascotStageState::setConnections(ConnectionStore* connections) {
    // The first non-null store stays for good. A replacement would connect the signals a second
    // time and leave the moods' callbacks on the old store.
    if (connections_ || !connections) return;
    connections_ = connections;
    watchTraffic();
    Q_EMIT servicesChanged();
}

void MascotStageState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    watchTraffic();
    Q_EMIT servicesChanged();
}

void MascotStageState::watchTraffic() {
    // Called by both setters; it goes on only at the second one, when both services are there.
    if (!connections_ || !scheduler_) return;
    ConnectionStore& store = *connections_;
    // Both callbacks hold a reference to the store, so it must outlive the moods.
    mascot::MascotMoods::Traffic traffic{
        .liveRate = [&store] { return totalLiveRate(store); },
        .surging = [&store] { return !store.uploadSurges().empty(); },
    };
    moods_ = std::make_unique<mascot::MascotMoods>(*scheduler_, tolva::Calendar::current(), std::move(traffic));
    moods_->onChange = [this] { Q_EMIT moodChanged(); };
    // The present values are the baseline: blocks and surges from before this point cause no cue.
    blocked_ = store.totalBlocked();
    surges_ = surgeKeys(store);
    // A flat picture has no moods: the changes are only followed, not acted on.
    connect(&store, &ConnectionStore::totalBlockedChanged, this, [this, &store] {
        // The stored count moves on even for a flat picture. If it goes from 10 to 14 while flat
        // and a figure then appears, the next block reports 14 to 15, not 10 to 15, which would
        // shake the head at once.
        const std::int64_t before = std::exchange(blocked_, store.totalBlocked());
        if (!model3D_.isEmpty()) moods_->blockedChanged(before, blocked_);
    });
    connect(&store, &ConnectionStore::uploadSurgesChanged, this, [this, &store] {
        std::set<std::string> after = surgeKeys(store);
        if (after == surges_) return;
        const std::set<std::string> before = std::exchange(surges_, std::move(after));
        if (!model3D_.isEmpty()) moods_->surgesChanged(before, surges_);
    });
    // The stage may already be on screen with a figure chosen, and no later setter would start the
    // checks then.
    updateWatch();
}

void MascotStageState::setPicture(const QString& picture) {
    if (picture == picture_) return;
    picture_ = picture;
    // The model is settled before pictureChanged goes out, so listeners read a matching pair.
    chooseModel();
    Q_EMIT pictureChanged();
}

void MascotStageState::setSnapshotMode(bool on) {
    if (on == snapshotMode_) return;
    snapshotMode_ = on;
    chooseModel();
}

void MascotStageState::setFiguresDisabled(bool disabled) {
    if (disabled == figuresDisabled_) return;
    figuresDisabled_ = disabled;
    chooseModel();
}

void MascotStageState::modelFailed(const QString& model) {
    // The name stays in the set, so this stage doesn't pick that model again, even after the
    // picture changes and comes back.
    failed_.insert(model.toStdString());
    chooseModel();
}

void MascotStageState::chooseModel() {
    const auto chosen = mascot::chooseModel(picture_.toStdString(), snapshotMode_, figuresDisabled_, failed_);
    const QString model = chosen ? QString::fromStdString(*chosen) : QString();
    if (model == model3D_) return;
    model3D_ = model;
    updateWatch();
    Q_EMIT model3DChanged();
}

void MascotStageState::setReduceMotion(bool on) {
    if (on == reduceMotion_) return;
    reduceMotion_ = on;
    // cueKind and cueId depend on this setting, so their readers are told through the mood signal;
    // sleep is not affected by it.
    Q_EMIT moodChanged();
}

void MascotStageState::setOnScreen(bool on) {
    if (on == onScreen_) return;
    onScreen_ = on;
    // A play is counted when the stage comes on screen with a figure, not when the model changes
    // while it is visible.
    if (on && !model3D_.isEmpty()) {
        ++plays_;
        Q_EMIT playsChanged();
    }
    updateWatch();
    Q_EMIT onScreenChanged();
}

// The night checks run while a figure is on screen.
void MascotStageState::updateWatch() {
    if (!moods_) return;
    if (onScreen_ && !model3D_.isEmpty()) {
        moods_->startWatch();
    } else {
        moods_->stopWatch();
    }
}

QString MascotStageState::cueKind() const {
    if (reduceMotion_ || !moods_ || !moods_->cue()) return {};
    return moods_->cue()->kind == mascot::CueKind::alarm ? QStringLiteral("alarm") : QStringLiteral("noNo");
}

int MascotStageState::cueId() const {
    // Cue ids start at 1, so -1 can't be mistaken for a cue.
    if (reduceMotion_ || !moods_ || !moods_->cue()) return -1;
    return moods_->cue()->id;
}

bool MascotStageState::asleep() const { return moods_ && moods_->asleep(); }

}  // namespace sentora
