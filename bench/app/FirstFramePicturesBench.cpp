// What the main window's first frame pays on its render thread for the kit's blurred pictures:
// the plates' shadows, the active outlines' glows, the sidebar's glass icons, the glowing
// pictures and the soft discs, each at the size `main` shows it (one pixel per point, as on
// Xvfb), painted once as the first frame paints them. Goal: as low as it goes.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <array>
#include <memory>
#include <vector>

#include "kit/GlassIconDrawing.h"
#include "kit/GlowOutlineDrawing.h"
#include "kit/GlowPicture.h"
#include "kit/PlateDrawing.h"
#include "kit/SoftDisc.h"

namespace sentora {
namespace {

struct Size {
    int width, height;
};

// The sizes in the main window's first frame, in points, margins included.
constexpr std::array<Size, 7> plates{
    {{848, 206}, {848, 150}, {447, 300}, {447, 264}, {314, 179}, {311, 189}, {284, 283}}};
constexpr std::array<Size, 6> activeOutlines{{{840, 373}, {840, 161}, {350, 97}, {284, 102}, {201, 97}, {201, 138}}};
// The sidebar's icons (26 points) and the cards' larger ones.
constexpr std::array<std::pair<double, int>, 3> glassIcons{{{26, 9}, {28, 2}, {32, 3}}};
constexpr std::array<const char*, 9> symbols{"shield", "globe", "chart.bar.fill", "bell", "bolt.fill", "checklist",
                                             "cpu",    "eye",   "clock"};

// A glowing picture: its size, glow and shadow.
struct Glowing {
    Size size;
    double glowRadius, glowSpread, shadowRadius;
    const char* source;
};
constexpr std::array<Glowing, 7> glowing{{{{199, 194}, 0, 0, 22, "image://mascot/protected"},
                                          {{199, 194}, 0, 0, 22, "image://mascot/protected"},
                                          {{82, 82}, 14, 0, 0, "image://mascot/protected"},
                                          {{82, 82}, 6, 0.5, 0, ""},
                                          {{42, 42}, 10, 0.5, 0, ""},
                                          {{38, 38}, 6, 0.5, 0, ""},
                                          {{16, 16}, 4, 0.3, 0, ""}}};
constexpr int softDiscs = 2;
constexpr Size softDisc{138, 138};
constexpr double softDiscBlur = 22;

// The drawings, made once; each iteration paints all their pictures afresh.
struct FirstFramePictures {
    std::vector<std::unique_ptr<BandedDrawing>> banded;
    std::vector<std::unique_ptr<GlassIconDrawing>> icons;
    std::vector<std::unique_ptr<QQuickPaintedItem>> painted;

    FirstFramePictures() {
        for (const auto& size : plates) {
            auto plate = std::make_unique<PlateDrawing>();
            plate->setSize(QSizeF(size.width, size.height));
            banded.push_back(std::move(plate));
        }
        for (const auto& size : activeOutlines) {
            auto outline = std::make_unique<GlowOutlineDrawing>();
            outline->setSize(QSizeF(size.width, size.height));
            outline->setActive(true);
            outline->setPart(QStringLiteral("outline"));
            banded.push_back(std::move(outline));
        }
        for (const auto& [size, count] : glassIcons) {
            for (int n = 0; n < count; ++n) {
                auto icon = std::make_unique<GlassIconDrawing>();
                icon->setSymbol(QString::fromLatin1(symbols[static_cast<std::size_t>(n) % symbols.size()]));
                icon->setSize(size);
                icon->QQuickItem::setSize(QSizeF(2 * size, 2 * size));
                icon->setTint(QColor(120, 90, 255, 180));
                icons.push_back(std::move(icon));
            }
        }
        for (const auto& look : glowing) {
            auto picture = std::make_unique<GlowPicture>();
            picture->setSize(QSizeF(look.size.width, look.size.height));
            picture->setProperty("source", QUrl(QString::fromLatin1(look.source)));
            picture->setProperty("fill", QColor(80, 220, 140));
            picture->setProperty("glowColor",
                                 look.glowRadius > 0 ? QColor(110, 80, 255, 180) : QColor(Qt::transparent));
            picture->setProperty("glowRadius", look.glowRadius);
            picture->setProperty("glowSpread", look.glowSpread);
            picture->setProperty("shadowColor",
                                 look.shadowRadius > 0 ? QColor(110, 80, 255, 115) : QColor(Qt::transparent));
            picture->setProperty("shadowRadius", look.shadowRadius);
            picture->setProperty("shadowOffset", QPointF(0, 6));
            painted.push_back(std::move(picture));
        }
        for (int n = 0; n < softDiscs; ++n) {
            auto disc = std::make_unique<SoftDisc>();
            disc->setSize(QSizeF(softDisc.width, softDisc.height));
            disc->setProperty("color", QColor(110, 80, 255, 90));
            disc->setProperty("blurRadius", softDiscBlur);
            painted.push_back(std::move(disc));
        }
    }

    // Every picture painted once; gives back how many pixels they hold.
    long paint() const {
        long pixels = 0;
        for (const auto& drawing : banded) {
            const QImage picture = drawing->picture();
            benchmark::DoNotOptimize(picture.constBits());
            pixels += static_cast<long>(picture.width()) * picture.height();
        }
        for (const auto& icon : icons) {
            const QImage picture = icon->picture();
            benchmark::DoNotOptimize(picture.constBits());
            pixels += static_cast<long>(picture.width()) * picture.height();
        }
        for (const auto& item : painted) {
            QImage target(static_cast<int>(item->width()), static_cast<int>(item->height()),
                          QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::transparent);
            QPainter painter(&target);
            item->paint(&painter);
            benchmark::DoNotOptimize(target.constBits());
            pixels += static_cast<long>(target.width()) * target.height();
        }
        return pixels;
    }
};

void BM_FirstFramePictures(benchmark::State& state) {
    const FirstFramePictures pictures;
    long pixels = 0;
    for (auto _ : state) pixels = pictures.paint();
    state.counters["pictures"] =
        static_cast<double>(pictures.banded.size() + pictures.icons.size() + pictures.painted.size());
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_FirstFramePictures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
