#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace sentora {

// One of the kill-switch orb's two drawings, in its 1.5 × `size` frame: at rest (`engaged`
// false) a violet orb with a dark core, fine rings, a bevelled rim and two sparks; engaged a red
// orb with a hot halo and an almost black core.
class OrbDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool engaged READ engaged WRITE setEngaged NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)

public:
    explicit OrbDrawing(QQuickItem* parent = nullptr);

    bool engaged() const { return engaged_; }
    double size() const { return size_; }
    void setEngaged(bool engaged);
    void setSize(double size);

    // Whether a point of the frame is on the orb's hit circle.
    Q_INVOKABLE bool hits(double x, double y) const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    bool engaged_ = false;
    double size_ = 36;
};

}  // namespace sentora
