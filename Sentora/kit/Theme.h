/*
 * Holds the shared colours and corner radii in two forms: constants for C++ drawing code, and
 * constant properties of a singleton for QML. The singleton copies its values from the constants
 * when it is built, so an existing value is edited in one place, while a new one needs a constant,
 * a member and a property line before QML can read it. The properties have no change signal, so
 * the palette cannot be switched while QML bindings are using it.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QLinearGradient>
#include <QObject>

// The application's one palette and the measures its kit shares. Colours are sRGB, components out
// of 255; where two names once stood for one value, the palette's own name holds (the fill of
// capsule tracks is `surfaceRaised`, their outline `stroke`, the solid glass disc `iconShade`).
namespace sentora::theme {

// Opacity runs from 0 to 1. The helper has to stand above the palette, since several constants
// below call it in their initialisers.
inline QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
// The colour comes in by value, so the constant passed in stays as it was. Its alpha is replaced,
// not multiplied: a colour at 0.5 given 0.45 ends at 0.45.
inline QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// The middle colour is brighter than both its neighbours in each component, so the three do not
// run evenly from light to dark.
inline const QColor sheetTop{26, 11, 61};
inline const QColor sheetMiddle{42, 14, 92};
inline const QColor sheetBottom{11, 6, 32};
// The four accents grow lighter in each component from `accent` to `accentPale`.
inline const QColor accent{124, 58, 237};
inline const QColor accentBright{139, 92, 246};
inline const QColor accentSoft{167, 139, 250};
inline const QColor accentPale{196, 181, 253};
inline const QColor success{52, 211, 153};
inline const QColor warning{251, 191, 36};
inline const QColor danger{255, 77, 109};
inline const QColor textPrimary{255, 255, 255};
// The dimmer text colours are see-through white, not grey, so they take on the tone of whatever
// lies behind them.
inline const QColor textSecondary = white(0.65);
inline const QColor textTertiary = white(0.55);
inline const QColor hairline = white(0.10);
inline const QColor windowFill{8, 7, 11};
inline const QColor homeGlow{58, 27, 71};
inline const QColor homeTop{27, 16, 36};
// The bottom of every backdrop.
inline const QColor backdropBase{12, 10, 16};
// The three surfaces are opaque and close together; `surfaceInset` lies between the other two,
// only a step or two lighter than `surface`.
inline const QColor surface{20, 16, 25};
inline const QColor surfaceRaised{26, 22, 32};
inline const QColor surfaceInset{21, 17, 27};
// Equal in value to `hairline`, but named for outlines.
inline const QColor stroke = white(0.10);
inline const QColor strokeStrong = white(0.22);
inline const QColor iconShade{30, 16, 69};
inline const QColor faint = white(0.05);
// A copy taken at initialisation, so `sheetTop` has to stay defined above it.
inline const QColor sheetBackground = sheetTop;
// The assistant gradient runs leading to trailing through these, evenly spaced.
inline const QColor assistantStops[] = {{139, 92, 246}, {192, 132, 252}, {109, 40, 217}};
// The two points are in the painter's coordinates: from x 0 to x 200 the middle colour falls at
// 100. Beyond either point the end colour carries on, as gradients pad by default.
inline QLinearGradient assistantGradient(QPointF leading, QPointF trailing) {
    QLinearGradient gradient(leading, trailing);
    gradient.setColorAt(0, assistantStops[0]);
    gradient.setColorAt(0.5, assistantStops[1]);
    gradient.setColorAt(1, assistantStops[2]);
    return gradient;
}

// Corner radii of the kit's plates and buttons, in points.
inline constexpr double cardRadius = 20;
inline constexpr double featureCardRadius = 18;
inline constexpr double buttonRadius = 10;
inline constexpr double glowButtonRadius = 12;

}  // namespace sentora::theme

namespace sentora {

// The palette as QML reads it: `Theme.accent`, `Theme.cardRadius`.
class ThemeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor sheetTop MEMBER sheetTop_ CONSTANT)
    Q_PROPERTY(QColor sheetMiddle MEMBER sheetMiddle_ CONSTANT)
    Q_PROPERTY(QColor sheetBottom MEMBER sheetBottom_ CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent_ CONSTANT)
    Q_PROPERTY(QColor accentBright MEMBER accentBright_ CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft_ CONSTANT)
    Q_PROPERTY(QColor accentPale MEMBER accentPale_ CONSTANT)
    Q_PROPERTY(QColor success MEMBER success_ CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning_ CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger_ CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary_ CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary_ CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary_ CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER hairline_ CONSTANT)
    Q_PROPERTY(QColor windowFill MEMBER windowFill_ CONSTANT)
    Q_PROPERTY(QColor homeGlow MEMBER homeGlow_ CONSTANT)
    Q_PROPERTY(QColor homeTop MEMBER homeTop_ CONSTANT)
    Q_PROPERTY(QColor backdropBase MEMBER backdropBase_ CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface_ CONSTANT)
    Q_PROPERTY(QColor surfaceRaised MEMBER surfaceRaised_ CONSTANT)
    Q_PROPERTY(QColor surfaceInset MEMBER surfaceInset_ CONSTANT)
    Q_PROPERTY(QColor stroke MEMBER stroke_ CONSTANT)
    Q_PROPERTY(QColor strokeStrong MEMBER strokeStrong_ CONSTANT)
    Q_PROPERTY(QColor iconShade MEMBER iconShade_ CONSTANT)
    Q_PROPERTY(QColor faint MEMBER faint_ CONSTANT)
    Q_PROPERTY(QColor sheetBackground MEMBER sheetBackground_ CONSTANT)
    Q_PROPERTY(QList<QColor> assistantStops MEMBER assistantStops_ CONSTANT)
    Q_PROPERTY(double cardRadius MEMBER cardRadius_ CONSTANT)
    Q_PROPERTY(double featureCardRadius MEMBER featureCardRadius_ CONSTANT)
    Q_PROPERTY(double buttonRadius MEMBER buttonRadius_ CONSTANT)
    Q_PROPERTY(double glowButtonRadius MEMBER glowButtonRadius_ CONSTANT)

public:
    using QObject::QObject;

private:
    // The MEMBER properties above name these fields, so a renamed field needs its property line
    // changed too.
    QColor sheetTop_ = theme::sheetTop;
    QColor sheetMiddle_ = theme::sheetMiddle;
    QColor sheetBottom_ = theme::sheetBottom;
    QColor accent_ = theme::accent;
    QColor accentBright_ = theme::accentBright;
    QColor accentSoft_ = theme::accentSoft;
    QColor accentPale_ = theme::accentPale;
    QColor success_ = theme::success;
    QColor warning_ = theme::warning;
    QColor danger_ = theme::danger;
    QColor textPrimary_ = theme::textPrimary;
    QColor textSecondary_ = theme::textSecondary;
    QColor textTertiary_ = theme::textTertiary;
    QColor hairline_ = theme::hairline;
    QColor windowFill_ = theme::windowFill;
    QColor homeGlow_ = theme::homeGlow;
    QColor homeTop_ = theme::homeTop;
    QColor backdropBase_ = theme::backdropBase;
    QColor surface_ = theme::surface;
    QColor surfaceRaised_ = theme::surfaceRaised;
    QColor surfaceInset_ = theme::surfaceInset;
    QColor stroke_ = theme::stroke;
    QColor strokeStrong_ = theme::strokeStrong;
    QColor iconShade_ = theme::iconShade;
    QColor faint_ = theme::faint;
    QColor sheetBackground_ = theme::sheetBackground;
    // The list takes its length from the array, whereas `assistantGradient` picks three stops by
    // index; a change in their number has to be made there as well.
    QList<QColor> assistantStops_{std::begin(theme::assistantStops), std::end(theme::assistantStops)};
    double cardRadius_ = theme::cardRadius;
    double featureCardRadius_ = theme::featureCardRadius;
    double buttonRadius_ = theme::buttonRadius;
    double glowButtonRadius_ = theme::glowButtonRadius;
};

}  // namespace sentora
