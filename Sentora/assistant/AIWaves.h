#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QTimer>

#include "assistant/ThinkingWaves.h"

namespace sentora {

// The thinking waves in two given colours. They move only while the item can be seen in a
// shown window and are not `still` (reduced motion, a still picture); still, they are drawn
// once, always alike.
class AIWaves : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY colorsChanged)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY colorsChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    explicit AIWaves(QQuickItem* parent = nullptr);

    QColor base() const { return colors_.base; }
    QColor highlight() const { return colors_.highlight; }
    bool still() const { return still_; }
    bool animating() const { return frames_.isActive(); }

    void setBase(const QColor& base);
    void setHighlight(const QColor& highlight);
    void setStill(bool still);

    void paint(QPainter* painter) override;

    // One frame of `size` points at time `t`, `scale` pixels a point.
    static QImage render(QSizeF size, double scale, double t, const ThinkingWaves::Colors& colors);

Q_SIGNALS:
    void colorsChanged();
    void stillChanged();
    void animatingChanged();

protected:
    void setColors(const ThinkingWaves::Colors& colors);

private:
    void followWindow(QQuickWindow* window);
    void runFrames();

    ThinkingWaves::Colors colors_ = ThinkingWaves::colors(tolva::SecurityLevel::home, false);
    bool still_ = false;
    QTimer frames_;
    QMetaObject::Connection windowShown_;
};

// The thinking waves as the rest of the interface shows them: in the colours of the security
// mode (`level`, its raw name), red while the kill switch is on.
class ModeWaves : public AIWaves {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString level READ level WRITE setLevel NOTIFY modeChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch WRITE setKillSwitch NOTIFY modeChanged)

public:
    explicit ModeWaves(QQuickItem* parent = nullptr);

    QString level() const { return level_; }
    bool killSwitch() const { return killSwitch_; }
    void setLevel(const QString& level);
    void setKillSwitch(bool on);

Q_SIGNALS:
    void modeChanged();

private:
    void recolor();

    QString level_ = QStringLiteral("home");
    bool killSwitch_ = false;
};

}  // namespace sentora
