/*
 * Checks the wave drawing in layers: the colour pair for a security level, the geometry of a
 * ribbon at a given time, the rendered image, and the item that animates it. The lower layers are
 * plain functions of their arguments, so a frame is fixed by size, scale, time and colours. The
 * item adds state on top: which mode and kill switch setting apply, and whether frames are needed
 * at all.
 */
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <cmath>
#include <numbers>

#include "assistant/AIWaves.h"
#include "assistant/ThinkingWaves.h"

namespace sentora {
namespace {

using tolva::SecurityLevel;
using namespace ThinkingWaves;

TEST(ThinkingWaves, EachModeHasItsPairAndTheKillSwitchTurnsBothRed) {
    struct Case {
        SecurityLevel level;
        QColor highlight;
        QColor base;
    };
    for (const auto& [level, highlight, base] : {
             Case{SecurityLevel::home, {167, 139, 250}, {124, 58, 237}},
             Case{SecurityLevel::agent, {45, 212, 191}, {13, 148, 136}},
             Case{SecurityLevel::coffeeShop, {96, 165, 250}, {37, 99, 235}},
             Case{SecurityLevel::paranoid, {251, 191, 36}, {217, 119, 6}},
             Case{SecurityLevel::underAttack, {251, 113, 133}, {220, 38, 38}},
         }) {
        // The level is printed with a failure, as the cases have no names.
        EXPECT_EQ(colors(level, false), (Colors{highlight, base})) << static_cast<int>(level);
        EXPECT_EQ(colors(level, true), (Colors{QColor(255, 59, 48), QColor(255, 59, 48)}));
    }
}

TEST(ThinkingWaves, RibbonsHaveNoWidthAtTheEndsWhereTheyRideTheRipple) {
    const QSizeF size(70, 18);
    for (int k = 0; k < ribbonCount; ++k) {
        // The last time lies about 19 years after the clock's zero. The ends must still meet to
        // within 1e-9 when the phase has grown that large.
        for (const double t : {0.0, stillTime, 598'000'000.25}) {
            const auto shape = ribbon(k, t, size);
            const double phi = phase(k, t);
            // The expected centre line at the left end. With a height of 18 it is 9 plus a ripple
            // of at most 1.44 either way; the right end uses the same ripple, 5.1 half turns
            // further on.
            const double left = 0.5 * size.height() + 0.08 * size.height() * std::sin(-0.8 * phi);
            const double right =
                0.5 * size.height() + 0.08 * size.height() * std::sin(5.1 * std::numbers::pi - 0.8 * phi);
            EXPECT_NEAR(shape.upper.front().y(), left, 1e-9);
            EXPECT_NEAR(shape.lower.front().y(), left, 1e-9);
            EXPECT_NEAR(shape.upper.back().y(), right, 1e-9);
            EXPECT_NEAR(shape.lower.back().y(), right, 1e-9);
            EXPECT_DOUBLE_EQ(shape.upper.front().x(), 0);
            EXPECT_DOUBLE_EQ(shape.upper.back().x(), size.width());
            for (int i = 0; i < edgePoints; ++i) {
                const double width = shape.lower[i].y() - shape.upper[i].y();
                // Between 0.10 and 0.24 of the height, narrowed towards the ends.
                EXPECT_GE(width, -1e-9);
                // At most 0.24 of 18, which is 4.32. The small tolerance on both bounds allows for
                // rounding where the edges meet.
                EXPECT_LE(width, 0.24 * size.height() + 1e-9);
            }
        }
    }
    // Each ribbon drifts at its own speed from its own offset.
    EXPECT_DOUBLE_EQ(phase(0, 10), 3.5);
    EXPECT_DOUBLE_EQ(phase(3, 10), 5.1 + 7.1);
    EXPECT_DOUBLE_EQ(style(3).glowBlur, 7.5);
    EXPECT_NEAR(style(3).glowOpacity, 0.31, 1e-12);
    EXPECT_NEAR(style(3).edgeOpacity, 0.17, 1e-12);
}

TEST(ThinkingWaves, StillFramesAreAlikeAndLiveFramesMoveWithTheClock) {
    // 2001-01-01 00:00 UTC is the clock's zero.
    EXPECT_DOUBLE_EQ(frameTime(978'307'205.5, false), 5.5);
    // With still set, the time passed in has no influence, which makes the two still images below
    // equal although they are asked for three seconds apart.
    EXPECT_DOUBLE_EQ(frameTime(1'700'000'000, true), stillTime);
    const QSizeF size(70, 18);
    const auto home = colors(SecurityLevel::home, false);
    const QImage still = AIWaves::render(size, 2, frameTime(1'700'000'000, true), home);
    EXPECT_EQ(still, AIWaves::render(size, 2, frameTime(1'700'000'003, true), home));
    EXPECT_NE(still, AIWaves::render(size, 2, frameTime(1'700'000'000, false), home));

    // Light in the middle of the strip, almost none at its ends.
    ASSERT_EQ(still.size(), QSize(140, 36));
    int middle = 0;
    for (int y = 0; y < still.height(); ++y) {
        // Alpha runs from 0 to 255, so 2 is practically invisible: the strip fades out instead of
        // being cut off at its edges.
        EXPECT_LE(qAlpha(still.pixel(0, y)), 2) << y;
        EXPECT_LE(qAlpha(still.pixel(still.width() - 1, y)), 2) << y;
        middle = std::max(middle, qAlpha(still.pixel(still.width() / 2, y)));
    }
    EXPECT_GT(middle, 100);
}

TEST(ThinkingWaves, TheKillSwitchRecoloursAtOnceAndTurningItOffRestoresTheMode) {
    ModeWaves waves;
    waves.setLevel("agent");
    EXPECT_EQ(waves.base(), QColor(13, 148, 136));
    QSignalSpy recoloured(&waves, &AIWaves::colorsChanged);
    waves.setKillSwitch(true);
    // Both colours change, yet one signal is sent for the pair.
    EXPECT_EQ(recoloured.count(), 1);
    EXPECT_EQ(waves.base(), QColor(255, 59, 48));
    EXPECT_EQ(waves.highlight(), QColor(255, 59, 48));
    // The mode set while the kill switch is on is remembered, not dropped: its highlight appears
    // as soon as the switch goes off.
    waves.setLevel("paranoid");
    EXPECT_EQ(waves.base(), QColor(255, 59, 48)) << "the kill switch holds whatever the mode";
    waves.setKillSwitch(false);
    EXPECT_EQ(waves.highlight(), QColor(251, 191, 36));
    // A name that matches no mode falls back to the colours of home rather than keeping those of
    // paranoid.
    waves.setLevel("no such mode");
    EXPECT_EQ(waves.highlight(), QColor(167, 139, 250));
}

TEST(ThinkingWaves, FramesRunOnlyWhileTheWavesCanBeSeen) {
    QQuickWindow window;
    // Declared after the window and so destroyed before the content item it was given.
    AIWaves waves(window.contentItem());
    waves.setSize({70, 18});
    QSignalSpy changes(&waves, &AIWaves::animatingChanged);
    EXPECT_FALSE(waves.animating()) << "the window is not shown";
    window.show();
    EXPECT_TRUE(waves.animating());
    waves.setVisible(false);
    EXPECT_FALSE(waves.animating());
    waves.setVisible(true);
    EXPECT_TRUE(waves.animating());
    waves.setStill(true);
    EXPECT_FALSE(waves.animating()) << "reduced motion draws one still frame";
    waves.setStill(false);
    window.hide();
    EXPECT_FALSE(waves.animating());
    // One signal per real change: shown, item hidden, item visible, still, moving again, window
    // hidden. The initial state sends none.
    EXPECT_EQ(changes.count(), 6);
}

}  // namespace
}  // namespace sentora
