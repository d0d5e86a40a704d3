/*
 * Answers QML image requests by splitting the id at its question mark into a symbol name and
 * colour parameters, then rendering the glyph through the artwork it owns.
 */
#include "kit/SymbolImageProvider.h"

#include <QUrlQuery>

namespace sentora {
namespace {

constexpr int defaultPixelSize = 32;

}  // namespace

SymbolImageProvider::SymbolImageProvider(SymbolArtwork artwork)
    : QQuickImageProvider(QQuickImageProvider::Image), artwork_(std::move(artwork)) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const auto query = id.indexOf('?');
    // Without a question mark the index is -1, and left(-1) gives the whole id.
    const auto name = id.left(query).toStdString();
    const QUrlQuery parameters(query < 0 ? QString() : id.mid(query + 1));
    const QColor top(parameters.hasQueryItem("top") ? parameters.queryItemValue("top") : QStringLiteral("white"));
    const QColor bottom(parameters.hasQueryItem("bottom") ? QColor(parameters.queryItemValue("bottom")) : top);
    // The glyph is square, so the longer side decides: a request of 16 by 24 renders at 24 pixels.
    const int pixels =
        requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : defaultPixelSize;
    auto image =
        artwork_.render(name, pixels, top.isValid() ? top : QColor(Qt::white), bottom.isValid() ? bottom : top);
    // An unknown name draws nothing, in the size asked for.
    if (image.isNull()) {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size) *size = image.size();
    return image;
}

}  // namespace sentora
