#pragma once

#include <QFontMetricsF>
#include <vector>

#include "globe/GlobeCanvas.h"

namespace sentora {

// A canvas that keeps every call, with the layer it was made in and the opacity in force, so
// that tests read what a frame draws without comparing pixels.
class RecordingCanvas final : public GlobeCanvas {
public:
    enum class Kind { fill, stroke, clip, image, text };
    struct Call {
        Kind kind = Kind::fill;
        std::optional<GlobeLayer> layer = {};
        QPainterPath path = {};
        QBrush brush = {};
        QPen pen = {};
        QRectF rect = {};
        QString text = {};
        double opacity = 1;  // of the canvas state, not of the colour
    };

    std::vector<Call> calls;

    // The layers named, in order, each once where it was named again in a row.
    std::vector<GlobeLayer> layers() const { return layers_; }
    std::vector<const Call*> in(GlobeLayer layer, std::optional<Kind> kind = std::nullopt) const {
        std::vector<const Call*> found;
        for (const Call& call : calls) {
            if (call.layer == layer && (!kind || call.kind == *kind)) found.push_back(&call);
        }
        return found;
    }

    // GlobeCanvas
    void save() override { opacities_.push_back(opacity_); }
    void restore() override {
        opacity_ = opacities_.back();
        opacities_.pop_back();
    }
    void multiplyOpacity(double factor) override { opacity_ *= factor; }
    void clip(const QPainterPath& path) override { record({.kind = Kind::clip, .path = path}); }
    void fill(const QPainterPath& path, const QBrush& brush) override {
        record({.kind = Kind::fill, .path = path, .brush = brush});
    }
    void stroke(const QPainterPath& path, const QPen& pen) override {
        record({.kind = Kind::stroke, .path = path, .pen = pen});
    }
    void drawImage(const QRectF& target, const QImage&) override { record({.kind = Kind::image, .rect = target}); }
    void drawText(const QPointF& center, const QString& text, const QFont&, const QColor& color) override {
        record({.kind = Kind::text, .brush = QBrush(color), .rect = QRectF(center, QSizeF()), .text = text});
    }
    QSizeF measureText(const QString& text, const QFont& font) override {
        const QFontMetricsF metrics(font);
        return {metrics.horizontalAdvance(text), metrics.height()};
    }
    void beginLayer(GlobeLayer layer) override {
        layer_ = layer;
        if (layers_.empty() || layers_.back() != layer) layers_.push_back(layer);
    }

private:
    void record(Call call) {
        call.layer = layer_;
        call.opacity = opacity_;
        calls.push_back(std::move(call));
    }

    std::optional<GlobeLayer> layer_;
    std::vector<GlobeLayer> layers_;
    double opacity_ = 1;
    std::vector<double> opacities_;
};

}  // namespace sentora
