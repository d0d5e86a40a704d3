#pragma once

#include <QQuickImageProvider>

#include "kit/SymbolArtwork.h"

namespace sentora {

// "image://symbol/<name>?top=<colour>&bottom=<colour>": a symbol's glyph for QML images, at the
// image's source size; the bottom colour defaults to the top one, the top colour to white.
class SymbolImageProvider : public QQuickImageProvider {
public:
    explicit SymbolImageProvider(SymbolArtwork artwork);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    SymbolArtwork artwork_;
};

}  // namespace sentora
