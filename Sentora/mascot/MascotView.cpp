#include "mascot/MascotView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <cmath>
#include <numbers>

#include "kit/MascotGlyph.h"
#include "mascot/MascotCoordinator.h"

namespace sentora {
namespace {

using mascot::Pose;
using mascot::Vec3;

constexpr double degreesPerRadian = 180 / std::numbers::pi;
// Qt Quick 3D's sphere is 100 units across.
constexpr double sphereSize = 100;
using mascot::figure::headCentre;
using mascot::figure::headScale;

QVector3D toVector(Vec3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
QVector3D toDegrees(Vec3 v) { return toVector(v * degreesPerRadian); }

// A point of the tray head's square, `depth` units in front of the figure's middle, in the scene.
QVector3D placed(QPointF point, double depth) {
    return {static_cast<float>((point.x() - headCentre.x()) * headScale),
            static_cast<float>((headCentre.y() - point.y()) * headScale), static_cast<float>(depth * headScale)};
}

QVector3D eyeCentre(const QRectF& eye) { return placed(eye.center(), mascot::figure::eyeDepth); }

std::size_t index(mascot::reactions::Arm arm) { return arm == mascot::reactions::Arm::right ? 0 : 1; }

}  // namespace

MascotView::MascotView(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
}

MascotView::~MascotView() {
    if (coordinator_) coordinator_->dismantle();
    updateTask_.cancel();
    frameTask_.cancel();
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void MascotView::useScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    makeCoordinator();
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::makeCoordinator() {
    mascot::MascotScene& scene = *this;
    mascot::EyeTarget& eyes = *this;
    coordinator_ =
        std::make_unique<mascot::MascotCoordinator>(scene, eyes, *scheduler_, [this] { return reduceMotion_; });
}

// ---- The request ----

void MascotView::setModel(const QString& model) {
    if (model == model_) return;
    model_ = model;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setPlay(int play) {
    if (play == play_) return;
    play_ = play;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setCueKind(const QString& kind) {
    if (kind == cueKind_) return;
    cueKind_ = kind;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setCueId(int id) {
    if (id == cueId_) return;
    cueId_ = id;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setAsleep(bool asleep) {
    if (asleep == asleep_) return;
    asleep_ = asleep;
    requestUpdate();
    Q_EMIT requestChanged();
}

void MascotView::setWindowVisible(bool visible) {
    if (visible == windowVisible_) return;
    windowVisible_ = visible;
    if (visible) ensureFrames();
    Q_EMIT windowVisibleChanged();
}

// Properties arrive one by one from QML: they are applied together once they have settled.
void MascotView::requestUpdate() {
    if (!scheduler_ || updateTask_.isPending()) return;
    updateTask_ = scheduler_->after(0, [this] { applyRequest(); });
}

void MascotView::applyRequest() {
    updateTask_.cancel();
    if (!coordinator_) return;
    if (model_.isEmpty()) {
        unload();
        return;
    }
    mascot::ViewRequest request{.model = model_.toStdString(), .play = play_, .still = still_, .asleep = asleep_};
    if (cueId_ >= 0 && !cueKind_.isEmpty()) {
        request.cue =
            mascot::Cue{cueKind_ == QLatin1String("alarm") ? mascot::CueKind::alarm : mascot::CueKind::noNo, cueId_};
    }
    coordinator_->update(request, [this] { Q_EMIT failed(); });
}

void MascotView::forgetRequest() {
    model_.clear();
    play_ = 0;
    cueKind_.clear();
    cueId_ = -1;
    asleep_ = false;
    applyRequest();
    Q_EMIT requestChanged();
}

// What QML set at creation applies at once, so the first frame already shows the figure.
void MascotView::componentComplete() {
    QQuickItem::componentComplete();
    applyRequest();
}

void MascotView::click() {
    if (coordinator_) coordinator_->click();
}

void MascotView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    click();
}

void MascotView::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = data.window;
        // Pointer moves anywhere over the window turn the eyes.
        if (watchedWindow_) watchedWindow_->installEventFilter(this);
    }
    QQuickItem::itemChange(change, data);
}

bool MascotView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && coordinator_ && coordinator_->eyes().following()) {
        coordinator_->eyes().update();
    }
    return QQuickItem::eventFilter(watched, event);
}

// ---- The figure ----

// Without a model the view holds no figure and starts afresh with the next, as a new view would:
// the figure's nodes go, and so do the reactions, sleep and cues of the last one.
void MascotView::unload() {
    if (!coordinator_->hasModel()) return;
    coordinator_->dismantle();
    makeCoordinator();
    frameTask_.cancel();
    animationAt_ = 0;
    animationRunning_ = false;
    eyesHeld_ = false;
    clearPoses();
    look_.reset();
    Q_EMIT figureChanged();
    Q_EMIT posed();
}

void MascotView::clearPoses() {
    stage_ = {};
    eyes3D_ = {};
    arms_ = {};
    stageMotion_.clear();
    eyeMotion_.clear();
    for (auto& motion : armMotion_) motion.clear();
}

bool MascotView::load(const std::string& model) {
    look_ = mascot::figure::look(model);
    clearPoses();
    if (look_) {
        const auto [left, right] = MascotGlyph::eyes(look_->mood);
        eyes_ = {eyeCentre(left.rect), eyeCentre(right.rect)};
    }
    Q_EMIT figureChanged();
    Q_EMIT posed();
    return loaded();
}

QColor MascotView::bodyColor() const {
    if (!look_) return {};
    const QColor top = look_->palette.top;
    const QColor bottom = look_->palette.bottom;
    return QColor::fromRgbF((top.redF() + bottom.redF()) / 2, (top.greenF() + bottom.greenF()) / 2,
                            (top.blueF() + bottom.blueF()) / 2);
}

QColor MascotView::eyeColor() const { return look_ ? look_->palette.rim.darker(160) : QColor(); }

QColor MascotView::accentColor() const {
    if (!look_) return {};
    return look_->mood == MascotGlyph::Mood::killSwitch ? QColor(251, 191, 36) : QColor(Qt::white);
}

QString MascotView::accent() const {
    return look_ && look_->mood == MascotGlyph::Mood::killSwitch ? QStringLiteral("bolt") : QStringLiteral("sparkle");
}

double MascotView::animationLength() const { return loaded() ? mascot::figure::entranceLength : 0; }

double MascotView::animationTime() const {
    if (!animationRunning_ || !scheduler_) return animationAt_;
    return std::min(animationLength(), animationAt_ + scheduler_->uptime() - animationSince_);
}

void MascotView::seekAnimation(double seconds, bool running) {
    animationAt_ = seconds;
    animationSince_ = scheduler_ ? scheduler_->uptime() : 0;
    animationRunning_ = running;
    Q_EMIT posed();
    ensureFrames();
}

void MascotView::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    ensureFrames();
    Q_EMIT playingChanged();
}

void MascotView::runOnStage(mascot::Action action, std::function<void()> done) {
    stageMotion_.run(std::move(action), scheduler_->uptime(), std::move(done));
    ensureFrames();
}

bool MascotView::runOnArm(mascot::reactions::Arm arm, mascot::Action action) {
    if (!loaded()) return false;
    armMotion_[index(arm)].run(std::move(action), scheduler_->uptime());
    ensureFrames();
    return true;
}

// ---- The eyes ----

void MascotView::holdEyeAnimation(bool hold) {
    eyesHeld_ = hold;
    Q_EMIT posed();
}

void MascotView::moveEyes(mascot::Vec3 offset, double seconds) {
    eyeMotion_.clear();
    if (seconds <= 0 || !scheduler_) {
        eyes3D_.position = offset;
        Q_EMIT posed();
        return;
    }
    eyeMotion_.run({mascot::Step{.duration = seconds, .moveTo = offset}}, scheduler_->uptime());
    ensureFrames();
}

bool MascotView::canSee() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive && window() && windowVisible_;
}

std::optional<mascot::EyeTarget::Point> MascotView::pointer() const {
    const QPoint at = QCursor::pos();
    return Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
}

mascot::EyeTarget::Point MascotView::centre() const {
    const QPointF middle = mapToGlobal(QPointF(width() / 2, height() / 2));
    return {middle.x(), middle.y()};
}

// ---- Frames ----

bool MascotView::moving() const {
    const bool animating = animationRunning_ && animationTime() < animationLength();
    return playing_ || animating || stageMotion_.running() || eyeMotion_.running() || armMotion_[0].running() ||
           armMotion_[1].running();
}

void MascotView::ensureFrames() {
    if (!scheduler_ || frameTask_.isPending() || !windowVisible_ || !moving()) return;
    frameTask_ = scheduler_->after(1 / frameRate, [this] { frame(); });
}

void MascotView::frame() {
    const double now = scheduler_->uptime();
    stageMotion_.advance(stage_, now);
    eyeMotion_.advance(eyes3D_, now);
    for (std::size_t arm = 0; arm < arms_.size(); ++arm) armMotion_[arm].advance(arms_[arm], now);
    Q_EMIT posed();
    ensureFrames();
}

// ---- Poses for the scene ----

QVector3D MascotView::stagePosition() const { return toVector(stage_.position); }
QVector3D MascotView::stageRotation() const { return toDegrees(stage_.euler); }
QVector3D MascotView::stageScale() const { return toVector(stage_.scale); }
QVector3D MascotView::bodyPosition() const { return toVector(mascot::figure::entrance(animationTime()).body.position); }
QVector3D MascotView::bodyScale() const { return toVector(mascot::figure::entrance(animationTime()).body.scale); }

// The eyes move sideways (x) and up (z, the figure's up in their own terms, which is y here).
QVector3D MascotView::eyeShift() const {
    return {static_cast<float>(eyes3D_.position.x), static_cast<float>(eyes3D_.position.z), 0};
}

QVector3D MascotView::eyeScale() const {
    if (!look_) return {};
    const auto [left, right] = MascotGlyph::eyes(look_->mood);
    const double open = eyesHeld_ ? 1.0 : mascot::figure::entrance(animationTime()).eyesOpen;
    return {static_cast<float>(left.rect.width() * headScale / sphereSize),
            static_cast<float>(left.rect.height() * headScale * open / sphereSize),
            static_cast<float>(1.0 * headScale / sphereSize)};
}

// Shoulders low on the cheeks; arms hang from them, a third of the head long.
QVector3D MascotView::rightShoulder() const { return placed({14.6, 11.6}, 1.0); }
QVector3D MascotView::leftShoulder() const { return placed({3.4, 11.6}, 1.0); }
QVector3D MascotView::armSize() const {
    return {static_cast<float>(1.6 * headScale / sphereSize), static_cast<float>(3.6 * headScale / sphereSize),
            static_cast<float>(1.6 * headScale / sphereSize)};
}
QVector3D MascotView::handOffset() const { return placed(headCentre + QPointF(0.8, 1.6), 0); }

QVector3D MascotView::rightArmRotation() const { return toDegrees(arms_[0].euler); }
QVector3D MascotView::leftArmRotation() const { return toDegrees(arms_[1].euler); }

}  // namespace sentora
