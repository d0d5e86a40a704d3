#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace sentora {

// A flat mascot picture (`picture`, its name) with a glow of `glowColor` round its outline,
// `glowRadius` points wide. The picture fills the item less `margin` on every side, the room the
// glow takes. Drawn, not an effect, so the software renderer shows the glow too.
class MascotGlowDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY changed)
    Q_PROPERTY(double glowRadius READ glowRadius WRITE setGlowRadius NOTIFY changed)
    Q_PROPERTY(double margin READ margin NOTIFY changed)

public:
    explicit MascotGlowDrawing(QQuickItem* parent = nullptr);

    QString picture() const { return picture_; }
    QColor glowColor() const { return glowColor_; }
    double glowRadius() const { return glowRadius_; }
    double margin() const { return 2 * glowRadius_; }

    void setPicture(const QString& picture);
    void setGlowColor(const QColor& colour);
    void setGlowRadius(double radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QString picture_;
    QColor glowColor_ = Qt::transparent;
    double glowRadius_ = 6;
};

}  // namespace sentora
