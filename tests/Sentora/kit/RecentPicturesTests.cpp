/*
 * Checks a byte-limited picture cache and the keys under which drawings can share pictures. The
 * first test fills the cache with plain squares and reads back which keys survive, so its order of
 * look-ups and additions decides the result. The second leaves the cache out: it alters a plate,
 * an outline and an icon step by step and collects their keys in one list, where a new key must
 * differ from those gathered before it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <functional>
#include <vector>

#include "kit/GlassIconDrawing.h"
#include "kit/GlowOutlineDrawing.h"
#include "kit/PlateDrawing.h"
#include "kit/RecentPictures.h"

namespace sentora {
namespace {

QImage filled(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Found by their key; past the capacity the one used longest ago goes, and a picture larger
// than the whole capacity is not kept.
TEST(RecentPictures, KeepsTheLastUsedWithinItsBytes) {
    // A 10 by 10 picture at four bytes a pixel takes 400 bytes, so the capacity is 1200 and
    // exactly three such pictures fit.
    const qsizetype oneBytes = filled(10, Qt::red).sizeInBytes();
    RecentPictures recent(3 * oneBytes);
    recent.add("red", filled(10, Qt::red));
    recent.add("green", filled(10, Qt::green));
    recent.add("blue", filled(10, Qt::blue));
    EXPECT_FALSE(recent.find("white"));
    // Finding a picture counts as using it. Red was added first, but these look-ups make it the
    // newest, leaving the order green, blue, red; without them the next addition would push out
    // red instead.
    ASSERT_TRUE(recent.find("red"));
    EXPECT_EQ(recent.find("red")->pixelColor(0, 0), QColor(Qt::red));

    recent.add("black", filled(10, Qt::black));  // green was used longest ago
    EXPECT_FALSE(recent.find("green"));
    EXPECT_TRUE(recent.find("red"));
    EXPECT_TRUE(recent.find("blue"));
    EXPECT_TRUE(recent.find("black"));

    // 20 by 20 pixels take 1600 bytes, more than the 1200 allowed. The picture is turned away, and
    // black must still be there afterwards.
    recent.add("huge", filled(20, Qt::white));
    EXPECT_FALSE(recent.find("huge"));
    EXPECT_TRUE(recent.find("black"));
}

// Drawings share a picture only when everything it depends on is alike: each property that
// changes the look changes the key.
TEST(RecentPictures, EveryLookPropertyOfAPlateOrAnOutlineOrAnIconTellsItsPictureApart) {
    PlateDrawing plate;
    GlowOutlineDrawing outline;
    GlassIconDrawing icon;
    // The changes add up, since nothing is set back between them: the key after "part" also
    // carries the new radius. Each lambda holds its drawing by reference and acts only when the
    // loop calls it.
    const std::vector<std::pair<const char*, std::function<void()>>> plateChanges = {
        {"radius", [&] { plate.setRadius(plate.radius() + 0.5); }},
        {"part", [&] { plate.setPart("outline"); }},
        {"reduceTransparency", [&] { plate.setReduceTransparency(true); }},
        {"increaseContrast", [&] { plate.setIncreaseContrast(true); }},
        {"snapshotMode", [&] { plate.setSnapshotMode(true); }},
    };
    QStringList seen = {plate.pictureKey()};
    for (const auto& [name, change] : plateChanges) {
        change();
        EXPECT_FALSE(seen.contains(plate.pictureKey())) << "plate " << name;
        seen.push_back(plate.pictureKey());
    }
    const std::vector<std::pair<const char*, std::function<void()>>> outlineChanges = {
        {"radius", [&] { outline.setRadius(outline.radius() + 0.5); }},
        {"active", [&] { outline.setActive(true); }},
        {"part", [&] { outline.setPart("plate"); }},
    };
    for (const auto& [name, change] : outlineChanges) {
        change();
        EXPECT_FALSE(seen.contains(outline.pictureKey())) << "outline " << name;
        seen.push_back(outline.pictureKey());
    }
    // The tint changes twice. The second time red, green and blue stay the same and only the
    // opacity drops from 255 to 128, so a key built from the three colours alone would fail here.
    const std::vector<std::pair<const char*, std::function<void()>>> iconChanges = {
        {"symbol", [&] { icon.setSymbol("lock.shield"); }},
        {"size", [&] { icon.setSize(icon.size() + 0.5); }},
        {"tint", [&] { icon.setTint(QColor(10, 20, 30)); }},
        {"tint's opacity", [&] { icon.setTint(QColor(10, 20, 30, 128)); }},
        {"solid", [&] { icon.setSolid(true); }},
        {"width", [&] { icon.setWidth(icon.width() + 1); }},
    };
    for (const auto& [name, change] : iconChanges) {
        change();
        EXPECT_FALSE(seen.contains(icon.pictureKey())) << "icon " << name;
        seen.push_back(icon.pictureKey());
    }
}

}  // namespace
}  // namespace sentora
