#pragma once

#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace sentora {

// What a shown window's items hold in pictures, estimated from their sizes: a layer (an item
// drawn into a texture, for an effect or as a cache) holds its texture and a depth-stencil
// buffer of the same pixels; a painted item holds its image and a texture made from it.
// Software rendering keeps textures in the process's memory, so these are resident bytes.
struct SceneWeight {
    struct Holder {
        std::string what;
        double megabytes = 0;
    };
    double layerMegabytes = 0;
    double paintedMegabytes = 0;
    std::vector<Holder> holders;

    static SceneWeight of(QQuickWindow& window) {
        SceneWeight weight;
        weight.visit(*window.contentItem(), window.effectiveDevicePixelRatio());
        std::sort(weight.holders.begin(), weight.holders.end(),
                  [](const Holder& a, const Holder& b) { return a.megabytes > b.megabytes; });
        return weight;
    }

    // The `count` largest holders, one a line.
    void print(std::FILE* to, std::size_t count) const {
        std::fprintf(to, "layers %.1f MB, painted items %.1f MB\n", layerMegabytes, paintedMegabytes);
        for (std::size_t index = 0; index < std::min(count, holders.size()); ++index) {
            std::fprintf(to, "%8.2f MB  %s\n", holders[index].megabytes, holders[index].what.c_str());
        }
    }

private:
    void visit(QQuickItem& item, double ratio) {
        if (!item.isVisible()) return;
        const auto pixels = [&](QSizeF size) { return size.width() * ratio * size.height() * ratio; };
        const auto name = [&] {
            std::string text = item.metaObject()->className();
            if (!item.objectName().isEmpty()) text += " " + item.objectName().toStdString();
            for (auto* parent = item.parentItem(); parent; parent = parent->parentItem()) {
                std::string parentName = parent->metaObject()->className();
                if (parentName.find("_QML") != std::string::npos || parentName.find("QQuick") == 0) continue;
                text += " in " + parentName;
                break;
            }
            return text;
        };
        if (QQmlProperty(&item, "layer.enabled").read().toBool()) {
            QSizeF size = QQmlProperty(&item, "layer.textureSize").read().toSize();
            if (size.isEmpty()) size = item.size();
            // Texture plus depth-stencil, four bytes each per pixel.
            const double megabytes = pixels(size) * 8 / 1e6;
            layerMegabytes += megabytes;
            holders.push_back({"layer " + name(), megabytes});
        }
        if (item.inherits("QQuickShaderEffectSource")) {
            QSizeF size = item.property("textureSize").toSize();
            auto* source = item.property("sourceItem").value<QQuickItem*>();
            if (size.isEmpty() && source) size = source->size();
            const double megabytes = pixels(size) * 8 / 1e6;
            layerMegabytes += megabytes;
            holders.push_back({"effect source " + name(), megabytes});
        }
        if (qobject_cast<QQuickPaintedItem*>(&item)) {
            const double megabytes = pixels(item.size()) * 8 / 1e6;
            paintedMegabytes += megabytes;
            holders.push_back({"painted " + name(), megabytes});
        }
        for (auto* child : item.childItems()) visit(*child, ratio);
    }
};

}  // namespace sentora
