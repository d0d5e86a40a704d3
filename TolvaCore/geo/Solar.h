#pragma once

#include "foundation/Date.h"
#include "geo/Coord.h"

// Where the sun stands overhead, and which side of the globe is night. Degrees throughout.
namespace tolva::Solar {

// The place where the sun is at the zenith at `date`, from the sun's low-precision orbit (mean
// longitude and anomaly since J2000.0, the obliquity and Greenwich mean sidereal time): within
// 0.02 degrees of an ephemeris from 1950 to 2050.
Coord subsolarPoint(Date date);

struct Daylight {
    bool isNight = false;
    double cosine = 0;  // of the angle between the place and the subsolar point
};

// Night begins a little beyond the terminator (cosine below -0.01), so the twilight band still
// counts as day.
Daylight isNight(Coord place, Coord subsolar);

}  // namespace tolva::Solar
