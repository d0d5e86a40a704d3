#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>
#include <QVector3D>
#include <array>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWindow>

#include "mascot/EyeFollower.h"
#include "mascot/MascotFigure.h"
#include "mascot/MascotMotion.h"
#include "mascot/MascotScene.h"
#include "scheduling/Scheduler.h"

namespace sentora {

namespace mascot {
class MascotCoordinator;
}

// One 3D mascot figure: what the stage asks of it goes in (model, entrance counter, cue, sleep),
// the pose of each of its nodes comes out for the Qt Quick 3D scene to draw. A click plays a
// reaction; pointer moves over the window turn its eyes. It computes poses only while something
// moves, at most 30 times a second, and not at all while its window cannot be seen.
class MascotView : public QQuickItem, private mascot::MascotScene, private mascot::EyeTarget {
    Q_OBJECT
    QML_ELEMENT
    // The clock of the figure's moves.
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE useScheduler NOTIFY requestChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY requestChanged)
    Q_PROPERTY(int play READ play WRITE setPlay NOTIFY requestChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY requestChanged)
    // "noNo", "alarm", or empty for no cue.
    Q_PROPERTY(QString cueKind READ cueKind WRITE setCueKind NOTIFY requestChanged)
    Q_PROPERTY(int cueId READ cueId WRITE setCueId NOTIFY requestChanged)
    Q_PROPERTY(bool asleep READ asleep WRITE setAsleep NOTIFY requestChanged)
    Q_PROPERTY(bool reduceMotion MEMBER reduceMotion_ NOTIFY requestChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)

    Q_PROPERTY(bool loaded READ loaded NOTIFY figureChanged)
    Q_PROPERTY(QColor bodyColor READ bodyColor NOTIFY figureChanged)
    Q_PROPERTY(QColor eyeColor READ eyeColor NOTIFY figureChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY figureChanged)
    Q_PROPERTY(QString accent READ accent NOTIFY figureChanged)
    Q_PROPERTY(QVector3D leftEye READ leftEye NOTIFY figureChanged)
    Q_PROPERTY(QVector3D rightEye READ rightEye NOTIFY figureChanged)
    Q_PROPERTY(QVector3D rightShoulder READ rightShoulder CONSTANT)
    Q_PROPERTY(QVector3D leftShoulder READ leftShoulder CONSTANT)
    Q_PROPERTY(QVector3D armSize READ armSize CONSTANT)
    // Where an arm's middle hangs from its shoulder (the right one; the left is its mirror).
    Q_PROPERTY(QVector3D handOffset READ handOffset CONSTANT)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

    Q_PROPERTY(QVector3D stagePosition READ stagePosition NOTIFY posed)
    Q_PROPERTY(QVector3D stageRotation READ stageRotation NOTIFY posed)
    Q_PROPERTY(QVector3D stageScale READ stageScale NOTIFY posed)
    Q_PROPERTY(QVector3D bodyPosition READ bodyPosition NOTIFY posed)
    Q_PROPERTY(QVector3D bodyScale READ bodyScale NOTIFY posed)
    Q_PROPERTY(QVector3D eyeShift READ eyeShift NOTIFY posed)
    Q_PROPERTY(QVector3D eyeScale READ eyeScale NOTIFY posed)
    Q_PROPERTY(QVector3D rightArmRotation READ rightArmRotation NOTIFY posed)
    Q_PROPERTY(QVector3D leftArmRotation READ leftArmRotation NOTIFY posed)

public:
    // Frames a second while something moves.
    static constexpr double frameRate = 30;

    explicit MascotView(QQuickItem* parent = nullptr);
    ~MascotView() override;

    Scheduler* scheduler() const { return scheduler_; }
    // Set once.
    void useScheduler(Scheduler* scheduler);

    QString model() const { return model_; }
    void setModel(const QString& model);
    int play() const { return play_; }
    void setPlay(int play);
    bool still() const { return still_; }
    void setStill(bool still);
    QString cueKind() const { return cueKind_; }
    void setCueKind(const QString& kind);
    int cueId() const { return cueId_; }
    void setCueId(int id);
    bool asleep() const { return asleep_; }
    void setAsleep(bool asleep);
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible);

    bool loaded() const override { return look_.has_value(); }
    QColor bodyColor() const;
    QColor eyeColor() const;
    QColor accentColor() const;
    QString accent() const;
    QVector3D leftEye() const { return eyes_[0]; }
    QVector3D rightEye() const { return eyes_[1]; }
    bool playing() const { return playing_; }
    QVector3D rightShoulder() const;
    QVector3D leftShoulder() const;
    QVector3D armSize() const;
    QVector3D handOffset() const;

    QVector3D stagePosition() const;
    QVector3D stageRotation() const;
    QVector3D stageScale() const;
    QVector3D bodyPosition() const;
    QVector3D bodyScale() const;
    QVector3D eyeShift() const;
    QVector3D eyeScale() const;
    QVector3D rightArmRotation() const;
    QVector3D leftArmRotation() const;

    // A click on the figure, as the mouse gives it.
    Q_INVOKABLE void click();
    // Applies the request now rather than at the next turn of the event loop; an empty model
    // drops the figure.
    void applyRequest();
    // Forgets what was asked, and the figure with it, as if the view had just been made.
    void forgetRequest();
    // True while poses are being computed, frame by frame.
    bool animating() const { return frameTask_.isPending(); }
    mascot::MascotCoordinator* coordinator() const { return coordinator_.get(); }

Q_SIGNALS:
    void requestChanged();
    void windowVisibleChanged();
    void figureChanged();
    void playingChanged();
    void posed();
    // The model has no figure.
    void failed();

protected:
    void componentComplete() override;
    void mousePressEvent(QMouseEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // mascot::MascotScene
    bool load(const std::string& model) override;
    double animationLength() const override;
    void seekAnimation(double seconds, bool running) override;
    void setPlaying(bool playing) override;
    void runOnStage(mascot::Action action, std::function<void()> done) override;
    bool runOnArm(mascot::reactions::Arm arm, mascot::Action action) override;
    // mascot::EyeTarget
    bool hasEyes() const override { return loaded(); }
    void holdEyeAnimation(bool hold) override;
    void moveEyes(mascot::Vec3 offset, double seconds) override;
    bool canSee() const override;
    std::optional<Point> pointer() const override;
    Point centre() const override;

    void makeCoordinator();
    void unload();
    void clearPoses();
    void requestUpdate();
    void ensureFrames();
    void frame();
    bool moving() const;
    double animationTime() const;

    Scheduler* scheduler_ = nullptr;
    std::unique_ptr<mascot::MascotCoordinator> coordinator_;
    QString model_;
    int play_ = 0;
    bool still_ = false;
    QString cueKind_;
    int cueId_ = -1;
    bool asleep_ = false;
    bool reduceMotion_ = false;
    bool windowVisible_ = true;
    ScheduledTask updateTask_;
    ScheduledTask frameTask_;
    QPointer<QWindow> watchedWindow_;

    std::optional<MascotArt::Look> look_;
    std::array<QVector3D, 2> eyes_;
    bool playing_ = false;
    // The figure's own animation: at `animationAt_` seconds when the clock read `animationSince_`.
    double animationAt_ = 0;
    double animationSince_ = 0;
    bool animationRunning_ = false;
    bool eyesHeld_ = false;

    mascot::Pose stage_;
    mascot::Pose eyes3D_;
    std::array<mascot::Pose, 2> arms_;
    mascot::NodeMotion stageMotion_;
    mascot::NodeMotion eyeMotion_;
    std::array<mascot::NodeMotion, 2> armMotion_;
};

}  // namespace sentora
