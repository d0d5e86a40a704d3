#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <string_view>
#include <utility>

class QPainter;

namespace sentora {

// The small mascot head of the tray, drawn as vector art in one of four moods, and the other
// pictures the tray shows: the head in red-pink after a block, the autopilot picture and the
// upload-surge badge. Head pictures are masks, black where the head is, for the tray to colour
// as its theme needs (`tinted`); the others keep their own colours.
namespace MascotGlyph {

// A filled head with a sparkle and open eyes; an outlined one; narrowed eyes; closed eyes with a
// lightning bolt in place of the sparkle. (`protected` is a keyword: its case takes a mark.)
enum class Mood { protected_, observing, lockdown, killSwitch };

// The mood of its name ("protected", "observing", "lockdown", "killSwitch"), and back.
std::optional<Mood> moodNamed(std::string_view name);
std::string_view moodName(Mood mood);

// Points of the tray's pictures: heads are square, this high and wide.
inline constexpr double pictureSize = 18;
// The red-pink of the blocked head and the surge badge.
inline const QColor blockedRed = QColor::fromRgbF(1.0f, 0.30f, 0.43f);

// The head's outline in an 18-unit square, y down: a tuft at the top, a chin at the bottom. The
// 3D mascot and its flat pictures are made from the same outline.
QPainterPath headOutline();
// The mood's left and right eyes in the same square, with their corner radius.
struct Eye {
    QRectF rect;
    double radius;
};
std::pair<Eye, Eye> eyes(Mood mood);
// The mood's accent at the top right: a lightning bolt for the kill switch, else a sparkle.
QPainterPath accent(Mood mood);

// Draws the head into `rect` (width 18 units, so 18 points draw it at one unit a point), in black:
// filled heads with their eyes cut out of the picture already drawn there, the outlined head
// with solid eyes.
void draw(QPainter& painter, Mood mood, const QRectF& rect);

// The mask of the mood's head, 18 points square at `scale` pixels per point.
QImage image(Mood mood, double scale = 1.0);
// The protected head filled red-pink.
QImage blockedImage(double scale = 1.0);
// The autopilot picture 18 points high, its width kept in proportion; without one, the
// protected head's mask.
QImage pilotImage(const std::optional<QImage>& picture, double scale = 1.0);
// Width in points of the autopilot picture made from a picture of this size.
int pilotWidth(QSizeF pictureSize);
// The upload-surge badge: a white arrow up on a red-pink disc, 11 points.
QImage surgeImage(double scale = 1.0);
// A mask coloured: `colour` wherever it is drawn.
QImage tinted(const QImage& mask, const QColor& colour);

}  // namespace MascotGlyph

}  // namespace sentora
