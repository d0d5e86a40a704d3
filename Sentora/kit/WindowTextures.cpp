#include "kit/WindowTextures.h"

#include <QQuickWindow>
#include <QSGTexture>
#include <algorithm>

namespace sentora {

WindowTextures::WindowTextures(QQuickWindow& window) : QObject(&window) {}

WindowTextures& WindowTextures::of(QQuickWindow& window) {
    auto* textures = window.findChild<WindowTextures*>(QString(), Qt::FindDirectChildrenOnly);
    return textures ? *textures : *new WindowTextures(window);
}

WindowTextures::Texture WindowTextures::shared(const QString& key, const Make& make) {
    {
        const std::scoped_lock hold(shelf_->lock);
        if (auto shown = shelf_->textures.value(key).lock()) return shown;
    }
    std::unique_ptr<QSGTexture> made = make();
    if (!made) return nullptr;
    // The last holder deletes the texture and forgets its key, unless the key already names a
    // texture made since.
    Texture texture(made.release(), [shelf = std::weak_ptr<Shelf>(shelf_), key](QSGTexture* gone) {
        if (auto kept = shelf.lock()) {
            const std::scoped_lock hold(kept->lock);
            const auto entry = kept->textures.constFind(key);
            if (entry != kept->textures.cend() && entry->expired()) kept->textures.erase(entry);
        }
        delete gone;
    });
    const std::scoped_lock hold(shelf_->lock);
    shelf_->textures.insert(key, texture);
    return texture;
}

qsizetype WindowTextures::count() const {
    const std::scoped_lock hold(shelf_->lock);
    return std::ranges::count_if(shelf_->textures, [](const auto& texture) { return !texture.expired(); });
}

}  // namespace sentora
