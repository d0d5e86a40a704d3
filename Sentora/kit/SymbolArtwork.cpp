/*
 * Turns a symbol name into a tinted image: the table gives the icon file, the SVG is rasterised
 * into a square, and its coverage is then filled with a vertical gradient. Drawing on a caller's
 * painter goes through the same rasterising step, so a null image there means nothing is drawn. No
 * result is kept: each render reads and parses the icon file again.
 */
#include "kit/SymbolArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "kit/KitResources.h"
#include "kit/SymbolTable.h"

namespace sentora {

SymbolArtwork::SymbolArtwork(std::optional<std::filesystem::path> symbolFolder) : folder_(std::move(symbolFolder)) {}

const SymbolArtwork& SymbolArtwork::bundled() {
    static const SymbolArtwork shared(KitResources::folder("Symbols"));
    return shared;
}

void SymbolArtwork::draw(QPainter& painter, std::string_view symbol, QPointF centre, double pointSize, double scale,
                         const QColor& top, const QColor& bottom) const {
    const double box = pointSize * boxPerPoint;
    // The image is sized in device pixels, the target rectangle in points: 20 points at scale 2
    // give a box of 24 and an image of 48 pixels.
    const QImage glyph = render(symbol, static_cast<int>(std::lround(box * scale)), top, bottom);
    if (glyph.isNull()) return;
    painter.drawImage(QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), glyph);
}

bool SymbolArtwork::knows(std::string_view symbol) const {
    if (!folder_) return false;
    const auto file = SymbolTable::file(symbol);
    std::error_code error;
    // With the error_code overload a failed lookup counts as false instead of throwing.
    return file && std::filesystem::exists(*folder_ / SymbolTable::relativePath(*file), error);
}

QImage SymbolArtwork::render(std::string_view symbol, int pixelSize, const QColor& top, const QColor& bottom) const {
    const auto file = SymbolTable::file(symbol);
    if (!folder_ || !file || pixelSize <= 0) return {};
    QSvgRenderer renderer(QString::fromStdString((*folder_ / SymbolTable::relativePath(*file)).string()));
    if (!renderer.isValid()) return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixelSize, pixelSize));
    // The drawing's coverage becomes the glyph; its colour is the gradient's.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient fill(0, 0, 0, pixelSize);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(image.rect(), fill);
    return image;
}

}  // namespace sentora
