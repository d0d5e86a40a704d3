#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <algorithm>

namespace sentora {

// A symbol on a tinted glass disc, drawn as a bubble: base, tinted wash, glow from below, a
// highlight above and a bright rim, the glyph glowing in the tint over it and the whole casting
// a tinted shadow. `solid` gives an opaque base (less transparency). The item is larger than the
// disc by `margin` on every side, the room its shadow takes.
class GlassIconDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
    Q_PROPERTY(bool solid READ solid WRITE setSolid NOTIFY changed)
    Q_PROPERTY(double margin READ margin NOTIFY changed)

public:
    static constexpr double thinnestRim = 0.8;
    // The rim's line width for a disc of this diameter.
    static double rimWidth(double size) { return std::max(0.035 * size, thinnestRim); }

    explicit GlassIconDrawing(QQuickItem* parent = nullptr);

    QString symbol() const { return symbol_; }
    double size() const { return size_; }
    QColor tint() const { return tint_; }
    bool solid() const { return solid_; }
    double margin() const { return 0.5 * size_; }

    void setSymbol(const QString& symbol);
    void setSize(double size);
    void setTint(const QColor& tint);
    void setSolid(bool solid);

    void paint(QPainter* painter) override;
    // The whole icon at the item's pixels, and everything it depends on, for icons alike to
    // share one picture.
    QImage picture() const;
    QString pictureKey() const;

Q_SIGNALS:
    void changed();

private:
    void paintBubble(QPainter& painter, const QRectF& disc) const;

    QString symbol_;
    double size_ = 32;
    QColor tint_{124, 58, 237};
    bool solid_ = false;
};

}  // namespace sentora
