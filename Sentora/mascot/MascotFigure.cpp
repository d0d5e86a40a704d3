#include "mascot/MascotFigure.h"

#include <algorithm>
#include <cmath>

#include "mascot/MascotModels.h"

namespace sentora::mascot::figure {
namespace {

double share(double seconds, double from, double to) { return std::clamp((seconds - from) / (to - from), 0.0, 1.0); }

double mix(double a, double b, double t) { return a + (b - a) * t; }

// A settling spring from 1 to 0: two swings, each smaller.
double spring(double t) { return std::cos(t * 3 * M_PI) * (1 - t) * (1 - t); }

}  // namespace

Frame entrance(double seconds) {
    const double t = std::clamp(seconds, 0.0, entranceLength);
    Frame frame;
    // Falls from above, speeding up as it comes.
    const double fall = share(t, 0, 0.35);
    frame.body.position.y = 1.6 * (1 - fall * fall);
    // Lands: flatter and wider, then springs back to its own shape.
    const double squash = t < 0.35 ? 0 : (t < 0.45 ? share(t, 0.35, 0.45) : spring(share(t, 0.45, 0.9)));
    frame.body.scale = {1 + 0.14 * squash, 1 - 0.16 * squash, 1 + 0.14 * squash};
    // Eyes open after the landing, then one blink.
    if (t < 0.7) {
        frame.eyesOpen = 0.1;
    } else if (t < 0.85) {
        frame.eyesOpen = mix(0.1, 1, share(t, 0.7, 0.85));
    } else if (t < 1.0) {
        frame.eyesOpen = 1;
    } else {
        frame.eyesOpen = 1 - 0.9 * std::sin(M_PI * share(t, 1.0, 1.15));
    }
    if (t >= 1.15) frame.eyesOpen = 1;
    return frame;
}

std::optional<MascotArt::Look> look(std::string_view model) {
    for (const ModelRow& row : modelRows())
        if (row.model == model) return MascotArt::look(row.picture);
    return std::nullopt;
}

}  // namespace sentora::mascot::figure
