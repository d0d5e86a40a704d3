#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

#include "kit/GlowColor.h"

namespace sentora {

// A symbol on a small dark matte tile with continuous corners. Dim, the symbol is faint white;
// lit, it runs from the glow's top colour to its bottom one, glows in them, and the tile casts a
// faint light of the top colour below it. `lit` from 0 to 1 blends the two, so a switch can fade.
// The item is larger than the tile by `margin` on every side, the room its shadows take.
class MatteGlowIconDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(sentora::GlowColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(double lit READ lit WRITE setLit NOTIFY changed)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY changed)
    Q_PROPERTY(double margin READ margin NOTIFY changed)

public:
    // The tile's fill: a near-black, opaque.
    static inline const QColor tileFill{10, 9, 13};
    static double cornerRadius(double size) { return 0.26 * size; }
    // The black shadow's opacity: darker with less transparency.
    static double shadowOpacity(bool reduceTransparency) { return reduceTransparency ? 0.55 : 0.35; }

    explicit MatteGlowIconDrawing(QQuickItem* parent = nullptr);

    QString symbol() const { return symbol_; }
    GlowColor color() const { return color_; }
    double size() const { return size_; }
    double lit() const { return lit_; }
    bool reduceTransparency() const { return reduceTransparency_; }
    double margin() const { return 0.5 * size_; }

    void setSymbol(const QString& symbol);
    void setColor(const GlowColor& color);
    void setSize(double size);
    void setLit(double lit);
    void setReduceTransparency(bool on);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QImage tile(double scale) const;
    QImage glyph(double scale) const;

    QString symbol_;
    GlowColor color_ = GlowColor::rose;
    double size_ = 36;
    double lit_ = 0;
    bool reduceTransparency_ = false;
};

}  // namespace sentora
