#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string_view>

namespace sentora {

// Draws the glyph of a symbol name: its icon file, filled top to bottom from one colour to
// another, in a square of the size asked for. The icon files keep their own margins, so a glyph
// fills about the middle five sixths of the square, as a symbol set in a font of that size does.
class SymbolArtwork {
public:
    explicit SymbolArtwork(std::optional<std::filesystem::path> symbolFolder);

    // A null image when the name is not in the symbol table or its file does not draw.
    QImage render(std::string_view symbol, int pixelSize, const QColor& top, const QColor& bottom) const;
    bool knows(std::string_view symbol) const;

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace sentora
