/*
 * Serves mascot pictures to QML, taking the longer requested side as the edge: 300 by 200 gives
 * 300, no size gives 128, and 5000 is cut to 2048.
 */
#include "kit/MascotPictureProvider.h"

#include <algorithm>

#include "kit/MascotArt.h"

namespace sentora {

QImage MascotPictureProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    constexpr int defaultEdge = 128;
    constexpr int largestEdge = 2048;
    const int asked = std::max(requestedSize.width(), requestedSize.height());
    const int edge = std::clamp(asked > 0 ? asked : defaultEdge, 1, largestEdge);
    QImage image = MascotArt::picture(id.toStdString(), edge);
    if (size) *size = image.size();
    return image;
}

}  // namespace sentora
