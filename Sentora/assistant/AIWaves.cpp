#include "assistant/AIWaves.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>
#include <utility>

#include "foundation/RawValue.h"
#include "kit/Blur.h"
#include "kit/Canvas.h"

namespace sentora {
namespace {

using namespace ThinkingWaves;

QImage blankImage(QSizeF size, double scale) {
    QImage image(
        QSize(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QPainterPath outline(const Ribbon& ribbon) {
    QPainterPath path(ribbon.upper.front());
    for (const auto& point : ribbon.upper) path.lineTo(point);
    for (auto point = ribbon.lower.rbegin(); point != ribbon.lower.rend(); ++point) path.lineTo(*point);
    path.closeSubpath();
    return path;
}

QPainterPath upperEdge(const Ribbon& ribbon) {
    QPainterPath path(ribbon.upper.front());
    for (const auto& point : ribbon.upper) path.lineTo(point);
    return path;
}

// A glow is soft all over: it is drawn and blurred at half the frame's resolution, a quarter of
// its pixels. The four glows add up at that resolution and are stretched over the frame once:
// stretching is linear, so the sum stretched is the stretched glows summed.
constexpr double glowResolution = 0.5;

// Adds a layer's light to what `painter` draws on, stretched over it: overlapping ribbons
// brighten each other.
void addLight(QPainter& painter, const QImage& layer, double opacity) {
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(0, 0, painter.device()->width(), painter.device()->height()), layer);
}

}  // namespace

AIWaves::AIWaves(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    frames_.setInterval(frameIntervalMs);
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
    connect(this, &AIWaves::colorsChanged, this, [this] { update(); });
    // Visibility here is the item's whole chain of parents.
    connect(this, &QQuickItem::visibleChanged, this, &AIWaves::runFrames);
    connect(this, &QQuickItem::windowChanged, this, &AIWaves::followWindow);
    followWindow(window());
}

void AIWaves::setBase(const QColor& base) { setColors({colors_.highlight, base}); }

void AIWaves::setHighlight(const QColor& highlight) { setColors({highlight, colors_.base}); }

void AIWaves::setColors(const Colors& colors) {
    if (colors_ == colors) return;
    colors_ = colors;
    Q_EMIT colorsChanged();
}

void AIWaves::setStill(bool still) {
    if (still_ == still) return;
    still_ = still;
    Q_EMIT stillChanged();
    runFrames();
    update();
}

void AIWaves::followWindow(QQuickWindow* window) {
    disconnect(windowShown_);
    if (window) windowShown_ = connect(window, &QWindow::visibleChanged, this, &AIWaves::runFrames);
    runFrames();
}

// Frames run only while someone can see them move.
void AIWaves::runFrames() {
    const bool run = !still_ && isVisible() && window() && window()->isVisible();
    if (run == frames_.isActive()) return;
    if (run) {
        frames_.start();
    } else {
        frames_.stop();
    }
    Q_EMIT animatingChanged();
}

void AIWaves::paint(QPainter* painter) {
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const QSizeF size(width(), height());
    if (size.isEmpty()) return;
    painter->drawImage(QRectF(QPointF(0, 0), size),
                       render(size, Canvas::scaleOf(*this), frameTime(now, still_), colors_));
}

QImage AIWaves::render(QSizeF size, double scale, double t, const Colors& colors) {
    QImage frame = blankImage(size, scale);
    if (size.isEmpty()) return frame;
    {
        QPainter light(&frame);
        light.setCompositionMode(QPainter::CompositionMode_Plus);
        light.setRenderHint(QPainter::SmoothPixmapTransform);
        const double glowScale = scale * glowResolution;
        // Every edge has the same blur, and light adds up: the four edges are blurred as one layer,
        // each drawn at its own opacity.
        QImage edges = blankImage(size, scale);
        auto edgePainter = Canvas::painter(edges, scale);
        edgePainter->setCompositionMode(QPainter::CompositionMode_Plus);
        QImage glows = blankImage(size, glowScale);
        QPainter glowLight(&glows);
        glowLight.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int k = 0; k < ribbonCount; ++k) {
            const Ribbon shape = ribbon(k, t, size);
            const RibbonStyle look = style(k);
            QImage glow = blankImage(size, glowScale);
            {
                QLinearGradient gradient(glowStart(k, t, size), QPointF(size.width(), size.height()));
                const QColor stops[] = {faded(colors.base, 0.2), colors.base, colors.highlight, colors.base,
                                        faded(colors.base, 0.2)};
                for (int stop = 0; stop < 5; ++stop) gradient.setColorAt(stop / 4.0, stops[stop]);
                Canvas::painter(glow, glowScale)->fillPath(outline(shape), gradient);
            }
            addLight(glowLight, Blur::blurred(std::move(glow), look.glowBlur, glowScale), look.glowOpacity);
            edgePainter->setOpacity(look.edgeOpacity);
            edgePainter->strokePath(upperEdge(shape), QPen(colors.highlight, 1));
        }
        glowLight.end();
        addLight(light, glows, 1.0);
        edgePainter.reset();
        addLight(light, Blur::blurred(std::move(edges), 1.2, scale), 1.0);
    }
    // The waves fade in and out at the strip's ends.
    QPainter mask(&frame);
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, frame.width(), 0);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(0.18, Qt::black);
    fade.setColorAt(0.82, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    mask.fillRect(frame.rect(), fade);
    return frame;
}

ModeWaves::ModeWaves(QQuickItem* parent) : AIWaves(parent) {}

void ModeWaves::setLevel(const QString& level) {
    if (level_ == level) return;
    level_ = level;
    recolor();
    Q_EMIT modeChanged();
}

void ModeWaves::setKillSwitch(bool on) {
    if (killSwitch_ == on) return;
    killSwitch_ = on;
    recolor();
    Q_EMIT modeChanged();
}

// An unknown mode's name shows the home mode's colours.
void ModeWaves::recolor() {
    const auto level = tolva::fromRawValue<tolva::SecurityLevel>(level_.toStdString());
    setColors(ThinkingWaves::colors(level.value_or(tolva::SecurityLevel::home), killSwitch_));
}

}  // namespace sentora
