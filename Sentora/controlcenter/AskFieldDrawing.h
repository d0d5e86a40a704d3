#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace sentora {

// The ask field's plate: a dark rounded rectangle with a faint line round it, or, while the
// field has the focus, the assistant's gradient line and a violet glow beneath. The item is
// larger than the plate by `margin` on every side, the room the glow takes.
class AskFieldDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit AskFieldDrawing(QQuickItem* parent = nullptr);

    bool focused() const { return focused_; }
    double radius() const { return radius_; }
    static constexpr double margin() { return 20; }

    void setFocused(bool focused);
    void setRadius(double radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    bool focused_ = false;
    double radius_ = 14;
};

}  // namespace sentora
