/*
 * Works out the point the globe faces, and its radius, from a resting centre, a drag's start, a
 * zoom and a focus turn. A focus change stores the destination as the resting centre at once, and
 * currentCenter eases towards it. The automatic rotation is not stored: shownCenter adds an offset
 * computed from the clock, and focusCountry takes that offset in or out so that the picture does
 * not jump.
 */
#include "globe/GlobeTurning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/Ortho.h"
#include "globe/CountryTally.h"

namespace sentora {
namespace {

constexpr double pi = std::numbers::pi;

// Quadratic ease in and out.
double eased(double p) { return p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2; }

}  // namespace

GlobeTurning::Center GlobeTurning::currentCenter(double time) const {
    if (!turn_) return center_;
    // A finished turn stays set: p is held at 1, which gives the turn's end.
    const double p = std::clamp((time - turn_->start) / turnSeconds, 0.0, 1.0);
    const double e = eased(p);
    return {turn_->from.lat + (turn_->to.lat - turn_->from.lat) * e,
            turn_->from.lon + (turn_->to.lon - turn_->from.lon) * e};
}

bool GlobeTurning::spinning(bool autoRotate, bool reduceMotion, bool countryFocused) const {
    return autoRotate && !reduceMotion && !dragStart_ && !countryFocused;
}

double GlobeTurning::rotationOffset(double time) {
    // The angle wraps, not the clock: wrapping the clock every hour would jump the globe by
    // 180 radians modulo a turn, about 233°.
    const double angle = std::fmod(time * spinSpeed, 2 * pi);
    // fmod keeps the sign of the time, so a time before the clock's zero gives a negative angle.
    return angle < 0 ? angle + 2 * pi : angle;
}

GlobeTurning::Center GlobeTurning::shownCenter(double time, bool spinning) const {
    Center shown = currentCenter(time);
    if (spinning) shown.lon += rotationOffset(time);
    return shown;
}

double GlobeTurning::radius(double width, double height) const {
    return radiusFactor * std::min(width, height) * zoom_;
}

void GlobeTurning::focusCountry(bool hadFocus, const CountryTally* target, double now, bool autoRotate,
                                bool reduceMotion) {
    const bool rotates = autoRotate && !reduceMotion;
    const double offset = rotationOffset(now);
    const Center current = currentCenter(now);
    // The longitude the user sees at this instant: a focused country had stopped the rotation.
    const double seen = hadFocus ? current.lon : rotates ? current.lon + offset : current.lon;
    if (target != nullptr) {
        const double lat = std::clamp(target->lat * pi / 180, -latitudeLimit, latitudeLimit);
        // Seen at 3.0 with a target at -3.0, d is -6.0 and becomes 0.28; the new longitude, 3.28,
        // stays unwrapped so that easing from 3.0 goes the short way.
        double d = std::fmod(target->lon * pi / 180 - seen, 2 * pi);
        if (d > pi) d -= 2 * pi;
        if (d < -pi) d += 2 * pi;
        center_ = {lat, seen + d};
        if (reduceMotion) {
            turn_.reset();
        } else {
            turn_ = Turn{{current.lat, seen}, center_, now};
        }
        return;
    }
    turn_.reset();
    // shownCenter adds the offset again: seen at 2.0 with an offset of 0.5, 1.5 is stored.
    center_ = rotates ? Center{current.lat, seen - offset} : current;
}

void GlobeTurning::drag(QPointF translation, double radius) {
    if (!dragStart_) {
        if (std::hypot(translation.x(), translation.y()) < dragThreshold) return;
        turn_.reset();
        dragStart_ = center_;
    }
    const double k = 1 / std::max(1.0, radius);
    center_ = {std::clamp(dragStart_->lat + translation.y() * k, -latitudeLimit, latitudeLimit),
               tolva::Ortho::wrapLongitude(dragStart_->lon - translation.x() * k)};
}

void GlobeTurning::endDrag() { dragStart_.reset(); }

void GlobeTurning::magnify(double magnification) { zoom_ = std::clamp(magnification, minZoom, maxZoom); }

void GlobeTurning::wheel(double angleDelta) {
    // Two notches, 240, multiply the zoom by 1.21; -120 divides it by 1.1.
    zoom_ = std::clamp(zoom_ * std::pow(wheelStep, angleDelta / 120), minZoom, maxZoom);
}

}  // namespace sentora
