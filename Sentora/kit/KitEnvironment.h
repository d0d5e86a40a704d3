#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace sentora {

// What the kit's views read from their surroundings: the accessibility preferences, whether the
// scene is drawn for a still picture, and whether Qt draws with its software renderer (which has
// no effects: glass then takes its plain form). One per QML engine.
class KitEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool increaseContrast READ increaseContrast WRITE setIncreaseContrast NOTIFY changed)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY changed)
    Q_PROPERTY(bool plainGlass READ plainGlass NOTIFY changed)

public:
    // Starts from the preferences the process was given (see `AccessibilityPrefs`).
    explicit KitEnvironment(QObject* parent = nullptr);

    bool reduceTransparency() const { return reduceTransparency_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool increaseContrast() const { return increaseContrast_; }
    bool snapshotMode() const { return snapshotMode_; }
    // Glass without effects: the software renderer draws none.
    bool plainGlass() const;

    void setReduceTransparency(bool on) { assign(reduceTransparency_, on); }
    void setReduceMotion(bool on) { assign(reduceMotion_, on); }
    void setIncreaseContrast(bool on) { assign(increaseContrast_, on); }
    void setSnapshotMode(bool on) { assign(snapshotMode_, on); }

Q_SIGNALS:
    void changed();

private:
    void assign(bool& field, bool value);

    bool reduceTransparency_ = false;
    bool reduceMotion_ = false;
    bool increaseContrast_ = false;
    bool snapshotMode_ = false;
};

}  // namespace sentora
