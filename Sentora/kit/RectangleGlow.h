#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>

namespace sentora {

// The glow Qt Quick's RectangularGlow casts round a rounded rectangle of the item's size, drawn
// as a texture of the same pixels the effect shades: as an effect it keeps a shader program of
// its own, which a software GL stack compiles and holds in the process's memory for every window
// that shows one. Like the effect, it reaches `glowRadius` and `cornerRadius` past the item.
class RectangleGlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // A signal each: a corner radius bound to the glow's radius must not hear its own change.
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY colorChanged)
    Q_PROPERTY(double glowRadius MEMBER glowRadius_ NOTIFY glowRadiusChanged)
    Q_PROPERTY(double spread MEMBER spread_ NOTIFY spreadChanged)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius_ NOTIFY cornerRadiusChanged)

public:
    explicit RectangleGlow(QQuickItem* parent = nullptr);

    // Where the glow lies, in the item's points: the item grown by the glow's room on every side.
    QRectF glowArea() const;
    // The glow over `glowArea()` at `scale` pixels per point, premultiplied.
    QImage picture(double scale) const;

Q_SIGNALS:
    void colorChanged();
    void glowRadiusChanged();
    void spreadChanged();
    void cornerRadiusChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    // The glow follows the item's size and the window's pixels.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    // The corner radius the effect draws with: at most half the shorter side plus the glow.
    double cornerRadiusDrawn() const;

    QColor color_ = Qt::white;
    double glowRadius_ = 0;
    double spread_ = 0;
    double cornerRadius_ = 0;
};

}  // namespace sentora
