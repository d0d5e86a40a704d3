#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace sentora {

class ConnectionStore;
class Scheduler;
namespace mascot {
class MascotMoods;
}

// What a mascot stage shows: the 3D figure of its picture or the flat picture, and, for the
// figure, the entrance counter, the cues from the traffic and whether it sleeps.
class MascotStageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The traffic the moods follow, and the clock of their timers.
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY model3DChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY moodChanged)
    // The stage is on screen: each time it comes on, the entrance plays and the night checks run.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

    // The figure's name, empty for the flat picture.
    Q_PROPERTY(QString model3D READ model3D NOTIFY model3DChanged)
    Q_PROPERTY(int plays READ plays NOTIFY playsChanged)
    // The cue handed to the figure ("noNo", "alarm"; empty and -1 for none or under reduce motion).
    Q_PROPERTY(QString cueKind READ cueKind NOTIFY moodChanged)
    Q_PROPERTY(int cueId READ cueId NOTIFY moodChanged)
    Q_PROPERTY(bool asleep READ asleep NOTIFY moodChanged)
    // The figure is drawn asleep, with its "z z Z": never under reduce motion.
    Q_PROPERTY(bool figureAsleep READ figureAsleep NOTIFY moodChanged)

public:
    explicit MascotStageState(QObject* parent = nullptr);
    ~MascotStageState() override;

    ConnectionStore* connections() const { return connections_; }
    Scheduler* scheduler() const { return scheduler_; }
    // Each set once: the moods start with both.
    void setConnections(ConnectionStore* connections);
    void setScheduler(Scheduler* scheduler);
    QString picture() const { return picture_; }
    void setPicture(const QString& picture);
    bool snapshotMode() const { return snapshotMode_; }
    void setSnapshotMode(bool on);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);
    bool onScreen() const { return onScreen_; }
    void setOnScreen(bool on);
    // The setting "mascot3DDisabled", read at creation.
    void setFiguresDisabled(bool disabled);

    QString model3D() const { return model3D_; }
    int plays() const { return plays_; }
    QString cueKind() const;
    int cueId() const;
    bool asleep() const;
    bool figureAsleep() const { return asleep() && !reduceMotion_; }

    // The figure could not be loaded: the stage shows the flat picture for good.
    Q_INVOKABLE void modelFailed(const QString& model);

Q_SIGNALS:
    void servicesChanged();
    void pictureChanged();
    void onScreenChanged();
    void model3DChanged();
    void playsChanged();
    void moodChanged();

private:
    void chooseModel();
    void watchTraffic();
    void updateWatch();

    ConnectionStore* connections_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    QString picture_;
    bool snapshotMode_ = false;
    bool reduceMotion_ = false;
    bool onScreen_ = false;
    bool figuresDisabled_ = false;
    std::set<std::string, std::less<>> failed_;
    QString model3D_;
    int plays_ = 0;
    std::unique_ptr<mascot::MascotMoods> moods_;
    std::int64_t blocked_ = 0;
    std::set<std::string> surges_;
};

}  // namespace sentora
