/*
 * Paints the flat mascot pictures with QPainter, without image files. A picture's name selects a
 * palette and a mood from one table; the palette colours the head, and the mood decides the eyes,
 * the accent and whether the face is solid or faint. The shapes come from MascotGlyph in its own
 * units, and picture() scales the painter so that they can be used unchanged at any size.
 */
#include "kit/MascotArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace sentora::MascotArt {
namespace {

using Mood = MascotGlyph::Mood;

struct NamedLook {
    std::string_view picture;
    // A reference to one of the static palettes, which live as long as the program; look() copies
    // the colours out.
    const IconPalette& palette;
    Mood mood;
};

// Searched from the top for an exact, case-sensitive match, so of two rows with the same name the
// first would win.
const NamedLook looks[] = {
    {"Mascot", IconPalette::violet, Mood::protected_},
    {"MascotAllGood", IconPalette::violet, Mood::protected_},
    {"MascotPilot", IconPalette::indigo, Mood::protected_},
    {"MascotSuggestions", IconPalette::purple, Mood::observing},
    {"MascotRules", IconPalette::indigo, Mood::protected_},
    {"MascotCoffee", IconPalette::amber, Mood::protected_},
    {"MascotCoffeeArmor", IconPalette::amber, Mood::observing},
    {"MascotParanoid", IconPalette::grape, Mood::lockdown},
    {"MascotUnderAttack", IconPalette::rose, Mood::lockdown},
    {"MascotKillSwitch", IconPalette::rose, Mood::killSwitch},
    {"MascotAgent", IconPalette::periwinkle, Mood::protected_},
    {"MascotThreats", IconPalette::rose, Mood::lockdown},
    {"MascotParental", IconPalette::emerald, Mood::protected_},
    {"MascotUSB", IconPalette::amber, Mood::observing},
    {"MascotHelp", IconPalette::violet, Mood::observing},
    {"MascotUpdates", IconPalette::violet, Mood::protected_},
    {"MascotUpdatesOutdated", IconPalette::amber, Mood::observing},
    {"MascotAsk", IconPalette::violet, Mood::observing},
    {"AgentOpenClaw", IconPalette::rose, Mood::protected_},
    {"AgentHermes", IconPalette::amber, Mood::protected_},
    {"AgentGeminiCLI", IconPalette::periwinkle, Mood::protected_},
    {"AgentClaudeCode", IconPalette::orchid, Mood::protected_},
    {"AgentDots", IconPalette::lavender, Mood::protected_},
    {"AgentMuse", IconPalette::fuchsia, Mood::protected_},
    {"AgentClaude", IconPalette::orchid, Mood::observing},
    {"AgentCursor", IconPalette::indigo, Mood::protected_},
    {"AgentCopilotCLI", IconPalette::iris, Mood::protected_},
    {"AgentAmp", IconPalette::amber, Mood::lockdown},
    {"AgentQwenCode", IconPalette::purple, Mood::protected_},
    {"AgentOpencode", IconPalette::grape, Mood::protected_},
    {"AgentAider", IconPalette::emerald, Mood::protected_},
    {"AgentGoose", IconPalette::iris, Mood::observing},
    {"AgentCrush", IconPalette::fuchsia, Mood::lockdown},
    {"AgentWindsurf", IconPalette::emerald, Mood::observing},
    {"AgentKiro", IconPalette::purple, Mood::observing},
    {"AgentTrae", IconPalette::periwinkle, Mood::lockdown},
    {"AgentUnknown", IconPalette::lavender, Mood::observing},
};

}  // namespace

Look look(std::string_view picture) {
    const auto found = std::ranges::find(looks, picture, &NamedLook::picture);
    if (found == std::end(looks)) return {IconPalette::violet, Mood::protected_};
    return {found->palette, found->mood};
}

QImage picture(std::string_view name, int edge) {
    const Look art = look(name);
    // At least one pixel a side, because a QImage of size 0 is null and cannot be painted on.
    QImage image(std::max(edge, 1), std::max(edge, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The head fills its 18-unit square from 1.0 to 17.2 high and 2.4 to 17.65 wide: a margin
    // keeps its rim and glow inside the picture.
    constexpr double margin = 0.06;
    // Pixels per glyph unit after a margin on both sides: for a 100-pixel image, 88 pixels are
    // left for 18 units, about 4.89 each, and the drawing starts 6 pixels in.
    const double unit = image.width() * (1 - 2 * margin) / MascotGlyph::pictureSize;
    painter.translate(image.width() * margin, image.height() * margin);
    painter.scale(unit, unit);

    // The gradient spans the head's own height in glyph units, so the brow gets the pure top
    // colour and the chin the pure bottom one.
    QLinearGradient face(0, 1, 0, 17.2);
    face.setColorAt(0, art.palette.top);
    face.setColorAt(1, art.palette.bottom);
    const QPainterPath head = MascotGlyph::headOutline();
    // The watching mascot keeps its outlined look: a faint face inside a strong rim.
    painter.setOpacity(art.mood == Mood::observing ? 0.45 : 1.0);
    painter.fillPath(head, face);
    // Back to full opacity, or the rim and whatever follows would be as faint as the observing
    // face.
    painter.setOpacity(1.0);
    // Pen widths are in glyph units and grow with the picture. The stroke is centred on the
    // outline, so half of it falls outside the head.
    painter.strokePath(head, QPen(art.palette.rim, art.mood == Mood::observing ? 1.1 : 0.5));

    // A soft sheen over the brow.
    QRadialGradient sheen(QPointF(7.0, 7.0), 4.5);
    // White that fades to nothing 4.5 units from its centre; filling the head's path keeps it
    // inside the outline.
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(head, sheen);

    const auto [left, right] = MascotGlyph::eyes(art.mood);
    for (const MascotGlyph::Eye& eye : {left, right}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(art.palette.rim);
        painter.drawRoundedRect(eye.rect, eye.radius, eye.radius);
        // Just the tall open eyes get a glint: those of protected and observing are 4.6 high, the
        // narrowed ones 1.6 and 1.0. The left glint is centred at (6.4, 9.0), near the eye's upper
        // left.
        if (eye.rect.height() > 2) {
            painter.setBrush(QColor(255, 255, 255, 220));
            painter.drawEllipse(QPointF(eye.rect.left() + 0.6, eye.rect.top() + 1.0), 0.35, 0.45);
        }
    }
    // Drawn last, over the head and its rim: amber for the kill switch's bolt, white for the
    // sparkle.
    painter.fillPath(MascotGlyph::accent(art.mood), art.mood == Mood::killSwitch ? QColor(251, 191, 36) : Qt::white);
    return image;
}

}  // namespace sentora::MascotArt
