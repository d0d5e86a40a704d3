#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QQuickWindow;
class QSGTexture;

namespace sentora {

// The textures of one window's drawn pictures, by everything a picture depends on: drawings
// alike in the window draw from one texture instead of each uploading and holding its own. A
// texture lives while a node draws from it and is deleted when the last lets go. Nodes are
// deleted on the window's render thread before its graphics go (the scene graph torn down, the
// window destroyed, an item moved to another window), so their textures go with them, there.
class WindowTextures : public QObject {
    Q_OBJECT

public:
    using Texture = std::shared_ptr<QSGTexture>;
    using Make = std::function<std::unique_ptr<QSGTexture>()>;

    // The window's own, made on first use; on the GUI thread.
    static WindowTextures& of(QQuickWindow& window);

    // The texture shown under `key`, or the one `make` makes, which is shown under it from now
    // on; null when there was none and `make` made none. Asked while the scene is synchronised.
    Texture shared(const QString& key, const Make& make);
    // How many textures the window's drawings hold now.
    qsizetype count() const;

private:
    explicit WindowTextures(QQuickWindow& window);

    // Shared with the textures' deleters, which may run after this object has gone.
    struct Shelf {
        mutable std::mutex lock;
        QHash<QString, std::weak_ptr<QSGTexture>> textures;
    };

    std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};

}  // namespace sentora
