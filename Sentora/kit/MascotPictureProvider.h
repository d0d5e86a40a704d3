#pragma once

#include <QQuickImageProvider>

namespace sentora {

// "image://mascot/<picture name>": the flat mascot picture, at the image's source size (128
// pixels square without one).
class MascotPictureProvider : public QQuickImageProvider {
public:
    MascotPictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace sentora
