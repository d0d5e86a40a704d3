#pragma once

#include <QPointF>
#include <optional>

namespace sentora {

struct CountryTally;

// Where the globe looks and how large it is: dragged by the user, zoomed by a pinch or
// Ctrl+wheel, turned smoothly to a focused country, and turning slowly by itself when nothing
// holds it. Angles are radians; times are seconds on the frames' clock (since 2001-01-01 UTC).
class GlobeTurning {
public:
    struct Center {
        double lat = 0;
        double lon = 0;

        friend bool operator==(const Center&, const Center&) = default;
    };
    // A focus turn under way (or the last one, finished).
    struct Turn {
        Center from;
        Center to;
        double start = 0;

        friend bool operator==(const Turn&, const Turn&) = default;
    };

    static constexpr double latitudeLimit = 1.45;
    static constexpr double turnSeconds = 1.1;
    static constexpr double spinSpeed = 0.05;  // radians a second
    static constexpr double minZoom = 0.5;
    static constexpr double maxZoom = 3;
    static constexpr double dragThreshold = 2;  // points the pointer moves before a drag begins
    static constexpr double radiusFactor = 0.42;
    // One notch of a mouse wheel with Ctrl held zooms by this factor.
    static constexpr double wheelStep = 1.1;
    static constexpr Center initialCenter{0.75, 0.1};

    const Center& center() const { return center_; }
    const std::optional<Turn>& turn() const { return turn_; }
    bool dragging() const { return dragStart_.has_value(); }
    double zoom() const { return zoom_; }

    // The centre shown at `time`, without the automatic rotation: the eased focus turn.
    Center currentCenter(double time) const;
    // Whether the globe may turn by itself now.
    bool spinning(bool autoRotate, bool reduceMotion, bool countryFocused) const;
    // The longitude the automatic rotation adds at `time`: 0.05 radians a second, as an angle
    // within one turn so that it never jumps.
    static double rotationOffset(double time);
    // The centre a frame at `time` shows, the rotation included while spinning.
    Center shownCenter(double time, bool spinning) const;
    // The globe's radius in a frame of this size.
    double radius(double width, double height) const;

    // The focused country changed (`hadFocus`: one was focused before): turn the shorter way to
    // the new one's tally, or, with none, take up the rotation from where the globe stands.
    void focusCountry(bool hadFocus, const CountryTally* target, double now, bool autoRotate, bool reduceMotion);
    // A drag moved by `translation` points from where it began, on a globe of `radius`.
    void drag(QPointF translation, double radius);
    void endDrag();
    // A pinch's magnification so far (each pinch starts at 1).
    void magnify(double magnification);
    // A wheel turned with Ctrl held, in eighths of a degree as Qt reports them (120 a notch).
    void wheel(double angleDelta);

private:
    Center center_ = initialCenter;
    std::optional<Center> dragStart_;
    double zoom_ = 1;
    std::optional<Turn> turn_;
};

}  // namespace sentora
