#include <gtest/gtest.h>

#include <QImage>

#include "controlcenter/AskFieldDrawing.h"
#include "support/PaintedItem.h"

namespace sentora {
namespace {

TEST(AskFieldDrawing, FocusDrawsTheGradientLineAndAVioletGlowRoundThePlate) {
    AskFieldDrawing drawing;
    const double m = AskFieldDrawing::margin();
    drawing.setSize({300 + 2 * m, 42 + 2 * m});
    const int middle = static_cast<int>(m + 21);
    const QPoint aboveThePlate(static_cast<int>(m + 150), static_cast<int>(m - 4));
    const QPoint leadingLine(static_cast<int>(m), middle);
    const QPoint trailingLine(static_cast<int>(m + 299), middle);

    const QImage quiet = painted(drawing);
    EXPECT_EQ(qAlpha(quiet.pixel(aboveThePlate)), 0) << "no glow without the focus";
    // The faint line is brighter at the top than at the bottom.
    const QColor top = quiet.pixelColor(static_cast<int>(m + 150), static_cast<int>(m));
    const QColor bottom = quiet.pixelColor(static_cast<int>(m + 150), static_cast<int>(m + 41));
    EXPECT_GT(top.lightness(), bottom.lightness());

    drawing.setFocused(true);
    const QImage focused = painted(drawing);
    const QColor glow = focused.pixelColor(aboveThePlate);
    EXPECT_GT(glow.alpha(), 20);
    EXPECT_GT(glow.blue(), glow.green()) << "violet";
    EXPECT_GT(glow.red(), glow.green());
    // The line runs from light violet at the leading edge to deep violet at the trailing one.
    const QColor leading = focused.pixelColor(leadingLine);
    const QColor trailing = focused.pixelColor(trailingLine);
    EXPECT_GT(leading.green(), trailing.green() + 20);
    EXPECT_GT(leading.blue(), 150);
    EXPECT_NE(focused.pixel(leadingLine), quiet.pixel(leadingLine));
}

}  // namespace
}  // namespace sentora
