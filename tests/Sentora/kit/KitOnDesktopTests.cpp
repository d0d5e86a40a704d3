#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "kit/KitResources.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

// How much of an item's area differs clearly from the window's fill behind it.
double drawnShare(const QImage& picture, const QColor& fill) {
    if (picture.isNull()) return 0;
    qsizetype drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const int difference = std::max({std::abs(pixel.red() - fill.red()), std::abs(pixel.green() - fill.green()),
                                             std::abs(pixel.blue() - fill.blue())});
            if (difference > 12) ++drawn;
        }
    }
    return static_cast<double>(drawn) / (static_cast<double>(picture.width()) * picture.height());
}

struct Component {
    const char* name;
    const char* qml;
};

// Every component of the kit in one of its states, each named "c".
const Component components[] = {
    {"FakeIcon", "FakeIcon { symbol: 'wifi'; size: 44 }"},
    {"FakeIcon circle", "FakeIcon { symbol: 'wifi'; size: 20; shape: 'circle' }"},
    {"KillSwitchOrb off", "KillSwitchOrb { size: 36 }"},
    {"KillSwitchOrb on", "KillSwitchOrb { size: 36; on: true }"},
    {"GlassSurface", "GlassSurface { width: 120; height: 60 }"},
    {"Card", "Card { width: 200; CardTitle { text: 'Title'; symbol: 'wifi' } }"},
    {"ActionButton", "ActionButton { text: 'Allow' }"},
    {"ActionButton secondary", "ActionButton { text: 'Allow'; primary: false }"},
    {"ConfirmButton", "ConfirmButton { text: 'Forget'; question: 'Forget?'; confirm: 'Forget' }"},
    {"KestSwitch", "KestSwitch { text: 'Block'; checked: true }"},
    {"SwitchDrawing", "SwitchDrawing { on: false }"},
    {"PillPicker", "PillPicker { selection: 1; options: [{ value: 1, title: 'Day' }, { value: 7, title: 'Week' }] }"},
    {"EmptyState", "EmptyState { width: 400; height: 300; symbol: 'network'; title: 'Nothing'; message: 'Yet.' }"},
    {"GlassCard", "GlassCard { width: 300; icon: 'wifi'; title: 'Wi-Fi'; subtitle: 'Guarded' }"},
    {"GlassIcon", "GlassIcon { symbol: 'brain'; size: 32 }"},
    {"GlowOutline active", "GlowOutline { active: true; Item { width: 120; height: 40 } }"},
    {"GlowOutline quiet", "GlowOutline { Item { width: 120; height: 40 } }"},
    {"GlowButton", "GlowButton { title: 'Ask'; symbol: 'sparkles' }"},
    {"GlowButton lit", "GlowButton { title: 'Ask'; symbol: 'sparkles'; highlighted: true }"},
    {"Chip", "Chip { title: 'New'; symbol: 'chevron.right' }"},
    {"FeatureCard", "FeatureCard { width: 260; symbol: 'brain'; title: 'Autopilot'; text: 'Learns.'; tag: 'Soon' }"},
    {"MascotOrb", "MascotOrb { size: 80; image: 'qrc:/qt/qml/Sentora/Resources/sentora.svg' }"},
    {"FlagView", "FlagView { country: 'de'; flagHeight: 24 }"},
    {"LocationLabel", "LocationLabel { city: 'Berlin'; country: 'de'; unknown: '?' }"},
    {"Symbol", "Symbol { symbol: 'wifi'; pointSize: 22 }"},
    {"Backdrop", "Backdrop { width: 200; height: 120; level: 'coffeeShop' }"},
    {"Backdrop kill switch", "Backdrop { width: 200; height: 120; alert: true }"},
    {"ModePanelBackground", "Item { width: 200; height: 120; ModePanelBackground { level: 'agent' } }"},
    {"SheetGradient", "Item { width: 200; height: 120; SheetGradient {} }"},
    {"MatteGlowIcon off", "MatteGlowIcon { symbol: 'gamecontroller'; size: 36 }"},
    {"MatteGlowIcon on", "MatteGlowIcon { symbol: 'gamecontroller'; size: 36; on: true; color: GlowColors.amber }"},
    {"SidebarItem", "SidebarItem { width: 220; title: 'Home'; symbol: 'house.fill'; badge: '3' }"},
    {"SidebarItem selected", "SidebarItem { width: 220; title: 'Rules'; symbol: 'list.bullet'; selected: true }"},
    {"PopUpDrawing", "PopUpDrawing { width: 160; title: 'Alert'; symbol: 'bell' }"},
    {"StatTile",
     "StatTile { width: 220; value: '42'; label: 'Blocked'; symbol: 'hand.raised.fill'; series: [1, 4, 2, 8] }"},
    {"StatTile flat", "StatTile { width: 220; value: '0'; label: 'Asked'; series: [] }"},
    {"TrendLine", "TrendLine { width: 120; height: 28; values: [3, 1, 4, 1, 5] }"},
    {"StatusChipLabel", "StatusChipLabel { symbol: 'checkmark.shield.fill'; title: 'Protected' }"},
    {"StatusChipLabel compact", "StatusChipLabel { symbol: 'wifi'; title: 'Wi-Fi'; compact: true }"},
    {"VerdictCapsule", "VerdictCapsule { kind: 'blocked' }"},
};

// A component that draws nothing (a missing file, a broken binding, an effect that failed) leaves
// its area the window's fill; in every look the kit offers, each draws something. CTest runs this
// once more on Qt's software renderer, which draws no effects.
TEST(KitComponentsOnDesktop, EveryComponentDrawsInEachLook) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    // Symbols and flags draw from files that scripts/setup fetches; without them those
    // components rightly draw nothing.
    for (const char* files : {"Symbols", "Flags"}) {
        if (!KitResources::folder(files))
            GTEST_SKIP() << "the kit's " << files << " are not in the build (scripts/setup fetches them)";
    }
    for (const char* look : {"", "reduce-transparency,increase-contrast,reduce-motion"}) {
        setenv("SENTORA_ACCESSIBILITY", look, 1);
        for (const auto& component : components) {
            QByteArray qml(component.qml);
            qml.insert(qml.indexOf('{') + 1, " objectName: 'c'; x: 40; y: 40; ");
            QmlScene scene(qml);
            ASSERT_TRUE(scene.ready()) << component.name;
            auto* item = scene.item("c");
            ASSERT_NE(item, nullptr) << component.name;
            const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
            ASSERT_FALSE(area.isEmpty()) << component.name << " takes no room";
            const QImage picture = scene.window().grabWindow().copy(area);
            EXPECT_GT(drawnShare(picture, QColor(8, 7, 11)), 0.02) << component.name << " in look '" << look << "'";
        }
    }
    unsetenv("SENTORA_ACCESSIBILITY");
}

}  // namespace
}  // namespace sentora
