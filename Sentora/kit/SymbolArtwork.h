#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string_view>

class QPainter;

namespace sentora {

// Draws the glyph of a symbol name: its icon file, filled top to bottom from one colour to
// another, in a square of the size asked for. The icon files keep their own margins, so a glyph
// fills about the middle five sixths of the square, as a symbol set in a font of that size does.
class SymbolArtwork {
public:
    // A glyph set in a font of some point size fills a square about this much larger.
    static constexpr double boxPerPoint = 1.2;

    explicit SymbolArtwork(std::optional<std::filesystem::path> symbolFolder);
    // The symbols of the application's resources.
    static const SymbolArtwork& bundled();

    // A null image when the name is not in the symbol table or its file does not draw.
    QImage render(std::string_view symbol, int pixelSize, const QColor& top, const QColor& bottom) const;
    bool knows(std::string_view symbol) const;
    // Draws the glyph centred on `centre` as a font of `pointSize` sets it, on a painter that
    // draws in points at `scale` pixels each; an unknown name draws nothing.
    void draw(QPainter& painter, std::string_view symbol, QPointF centre, double pointSize, double scale,
              const QColor& top, const QColor& bottom) const;

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace sentora
