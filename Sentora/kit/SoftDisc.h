#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace sentora {

// A disc of `color` softened as Qt Quick's FastBlur of `blurRadius` softens it: the disc fills
// the item less `blurRadius` on every side, the room its edge spreads into. Drawn once per size
// and colour, where the effect keeps six render targets and their compiled programs, which a
// software GL stack holds in the process's memory.
class SoftDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY changed)
    Q_PROPERTY(double blurRadius MEMBER blurRadius_ NOTIFY changed)

public:
    explicit SoftDisc(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor color_ = Qt::transparent;
    double blurRadius_ = 0;
};

}  // namespace sentora
