#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

#include "kit/IconPalette.h"

namespace sentora {

// The drawing of an app-icon tile (`FakeIcon` lays it out): rim, face, highlight, lower shade,
// gloss, rim line and glyph, with their shadows. The item is larger than the tile by `margin`
// on every side, the room its shadows take.
class TileDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(sentora::IconPalette palette READ palette WRITE setPalette NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY changed)
    Q_PROPERTY(double symbolScale READ symbolScale WRITE setSymbolScale NOTIFY changed)
    Q_PROPERTY(double margin READ margin NOTIFY changed)
    Q_PROPERTY(double viewHeight READ viewHeight NOTIFY changed)

public:
    explicit TileDrawing(QQuickItem* parent = nullptr);

    QString symbol() const { return symbol_; }
    IconPalette palette() const { return palette_; }
    double size() const { return size_; }
    bool circle() const { return circle_; }
    double symbolScale() const { return symbolScale_; }
    double margin() const { return 0.3 * size_; }
    // The tile with the room its rim takes below it: what the layout sees.
    double viewHeight() const;

    void setSymbol(const QString& symbol);
    void setPalette(const IconPalette& palette);
    void setSize(double size);
    void setCircle(bool circle);
    void setSymbolScale(double scale);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void update_();

    QString symbol_;
    IconPalette palette_ = IconPalette::violet;
    double size_ = 44;
    bool circle_ = false;
    double symbolScale_ = 0.46;
};

}  // namespace sentora
